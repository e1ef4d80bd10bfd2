// The visit draft's text: every member comes back as written, and anything that is not a whole
// draft of this version is refused with a reason, never half read.

#include "flowsheet.h"
#include "visitdraft.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A draft with every member away from its default.
TVisitDraft FullDraft() {
    TVisitDraft d;
    d.Owner = {u"127.0.0.1:9200"_s, u"101"_s, u"1001"_s};
    // The 250 milliseconds make the round trip sensitive to a text form that keeps only whole
    // seconds.
    d.Started = QDateTime(QDate(2026, 12, 21), QTime(10, 42, 7, 250), Qt::UTC);
    d.Record = {u"5821"_s, 74};
    // Newline, tab and quotes have to be escaped in JSON, and the last two letters take two and
    // three bytes in UTF-8, so an escaping or encoding slip shows up as a changed comment.
    d.Comments = u"line one\nline \"two\" ^ with\ttab \u00e9\u4e2d"_s;
    d.PatientNotice = u"take with food"_s;
    d.NewInr = u"2.4"_s;
    d.NewHct = u"41"_s;
    d.LabLocation = u"Quest"_s;
    d.LabPhone = u"555-0101"_s;
    d.LabFax = u"555-0102"_s;
    d.DateDrawn = QDate(2026, 12, 20);
    d.OutsideLabAccepted = true;
    d.ScheduleChanged = true;
    // Doses are seven texts, and "0" is a dose, not an empty entry. The malformed cases below
    // refuse a single text here, and also seven numbers.
    d.DayMg = {u"5"_s, u"2.5"_s, u"5"_s, u"5"_s, u"7.5"_s, u"5"_s, u"0"_s};
    d.StrengthText = u"2.5"_s;
    // This flag and NoMedicationChange are set to false among many true ones, so a reader that
    // turned every flag on would be caught.
    d.RecordWeeklyDose = false;
    d.NextDraw = QDate(2027, 1, 4);
    d.AppointmentTime = QTime(9, 30);
    d.NextDayCallback = d.InrOrder = d.CbcOrder = true;
    d.VisitType = 4;
    d.DoNotFile = true;
    d.IcdField = u"Z79.01"_s;
    d.LetterOpen = d.MedicationChange = d.Hold = d.Take = d.WeeklySchedule = true;
    d.NoMedicationChange = false;
    d.HoldDays = u"2"_s;
    d.TakeTablets = u"1"_s;
    d.LetterComment = u"Call us"_s;
    d.IncludeCompletedInstructions = d.IncludeMissedInstructions = true;
    d.MissedLetterText = u"You missed"_s;
    // The empty second instruction has to come back as an entry of its own; a list trimmed to one
    // text would not be equal.
    d.LetterInstructions = {u"Hold 2 days"_s, u""_s};
    d.ComplicationTicked = {true, false, true, false, false, true, false, true};
    d.ComplicationDate = QDate(2026, 12, 19);
    d.ComplicationCommentTicked = true;
    d.ComplicationComment = u"nosebleed"_s;
    d.MinorComment = u"bruise"_s;
    d.Note = TDraftNote::Interim;
    d.NoteText = QString(20000, u'x');
    return d;
}

TEST(VisitDraftTest, RoundTripKeepsEveryMember) {
    const TVisitDraft full = FullDraft();
    const TDraftReading back = ReadVisitDraft(WriteVisitDraft(full));
    // The assertion ends the test when nothing was read, because the next check dereferences
    // Draft.
    ASSERT_TRUE(back.Draft) << back.Error.toStdString();
    EXPECT_EQ(*back.Draft, full);

    // And the defaults (empty dates and times, no note) as well.
    TVisitDraft plain;
    // Owner and Started are needed even in a plain draft: an empty patient or an unreadable start
    // is refused, as the malformed cases below show.
    plain.Owner = full.Owner;
    plain.Started = full.Started;
    const TDraftReading plainBack = ReadVisitDraft(WriteVisitDraft(plain));
    ASSERT_TRUE(plainBack.Draft) << plainBack.Error.toStdString();
    EXPECT_EQ(*plainBack.Draft, plain);
}

// The text of the full draft with one change made to its JSON.
QByteArray Edited(const std::function<void(QJsonObject&)>& edit) {
    // Starting from the writer's own output leaves the edit as the one reason for a refusal.
    QJsonObject root = QJsonDocument::fromJson(WriteVisitDraft(FullDraft())).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

// Changes one member inside a group; an undefined value removes it. toObject() returns a copy, so
// the group has to be inserted into the root again or the change would be lost. A group name that
// does not exist would be created with just this member.
void SetIn(QJsonObject& root, const QString& group, const QString& key, const QJsonValue& v) {
    QJsonObject o = root.value(group).toObject();
    if (v.isUndefined())
        o.remove(key);
    else
        o.insert(key, v);
    root.insert(group, o);
}

struct TMalformed {
    const char* Name;
    QByteArray Text;
};

TEST(VisitDraftTest, RefusesWhatIsNotAWholeDraft) {
    const QByteArray full = WriteVisitDraft(FullDraft());
    // The binary case gives its length because its first byte is zero and would otherwise end the
    // text. Version 1.5 must be refused, not cut down to 1.
    const TMalformed cases[] = {
        {"empty", {}},
        {"truncated", full.left(full.size() / 2)},
        {"not an object", "[1,2,3]"},
        {"binary", QByteArray("\x00\xff\xfe garbage", 12)},
        {"foreign JSON", R"({"name":"something else","version":1})"},
        {"other format", Edited([](QJsonObject& r) { r.insert(u"format"_s, u"x"_s); })},
        {"newer version", Edited([](QJsonObject& r) { r.insert(u"version"_s, 2); })},
        {"fractional version", Edited([](QJsonObject& r) { r.insert(u"version"_s, 1.5); })},
        {"missing group", Edited([](QJsonObject& r) { r.remove(u"exit"_s); })},
        {"group not an object", Edited([](QJsonObject& r) { r.insert(u"entry"_s, u"x"_s); })},
        {"missing member", Edited([](QJsonObject& r) {
             SetIn(r, u"entry"_s, u"comments"_s, QJsonValue::Undefined);
         })},
        {"mistyped member",
         Edited([](QJsonObject& r) { SetIn(r, u"exit"_s, u"inrOrder"_s, u"yes"_s); })},
        {"unknown member",
         Edited([](QJsonObject& r) { SetIn(r, u"note"_s, u"signature"_s, u"x"_s); })},
        {"unknown top member", Edited([](QJsonObject& r) { r.insert(u"extra"_s, 1); })},
        {"bad date",
         Edited([](QJsonObject& r) { SetIn(r, u"exit"_s, u"nextDraw"_s, u"13/45"_s); })},
        {"bad time",
         Edited([](QJsonObject& r) { SetIn(r, u"exit"_s, u"appointmentTime"_s, u"25:00"_s); })},
        {"bad start", Edited([](QJsonObject& r) { r.insert(u"started"_s, u"yesterday"_s); })},
        {"short schedule",
         Edited([](QJsonObject& r) { SetIn(r, u"schedule"_s, u"dayMg"_s, QJsonArray{u"5"_s}); })},
        {"schedule of numbers", Edited([](QJsonObject& r) {
             // The count of seven is right here, so only the type of the elements can be the
             // reason for the refusal.
             SetIn(r, u"schedule"_s, u"dayMg"_s, QJsonArray{1, 2, 3, 4, 5, 6, 7});
         })},
        {"ticks of texts", Edited([](QJsonObject& r) {
             SetIn(r, u"complication"_s, u"ticked"_s, QJsonArray{u"a"_s, 0, 0, 0, 0, 0, 0, 0});
         })},
        {"unknown note", Edited([](QJsonObject& r) { SetIn(r, u"note"_s, u"kind"_s, u"x"_s); })},
        {"no patient", Edited([](QJsonObject& r) { SetIn(r, u"owner"_s, u"patient"_s, u""_s); })},
    };
    for (const TMalformed& c : cases) {
        const TDraftReading reading = ReadVisitDraft(c.Text);
        // A refusal has two halves, no draft and a reason. Both are soft checks, so one bad case
        // does not hide the ones after it.
        EXPECT_FALSE(reading.Draft) << c.Name;
        EXPECT_FALSE(reading.Error.isEmpty()) << c.Name;
    }
}

TEST(VisitDraftTest, EntriesFiledSinceTheStart) {
    TFlowsheet flowsheet;
    flowsheet.Load({u"0,0|12/01/2026^5820^2.1^CLINIC^5^35^5^^^DOE,JANE"_s,
                    u"0,0|12/08/2026^5821^2.6^CLINIC^5^35^5^^^DOE,JANE"_s,
                    u"0,0|12/21/2026^5830^3.4^CLINIC^5^30^5^^^DOE,JANE"_s},
                   QDate(2026, 12, 21));
    // A fingerprint pairs the last entry's id with the number of entries. At the start that was
    // 5821 and 2, now it is 5830 and 3, so exactly the third entry is reported as new.
    const TRecordFingerprint atStart{u"5821"_s, 2};
    EXPECT_NE(FingerprintOf(flowsheet), atStart);
    EXPECT_EQ(FingerprintOf(flowsheet), (TRecordFingerprint{u"5830"_s, 3}));
    EXPECT_EQ(EntriesFiledSince(flowsheet, atStart), QStringList{u"12/21/2026  INR 3.4"_s});
    // Without entries at the start, all of them are new.
    EXPECT_EQ(EntriesFiledSince(flowsheet, {}).size(), 3);
}

} // namespace
