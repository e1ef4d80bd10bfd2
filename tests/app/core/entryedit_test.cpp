// Correcting a filed entry without the window: the comment lines and the "KXPL1 LOG" list each
// kind of edit files, the question before filing, the flowsheet row taking the filed values in
// place (and staying as it was when the user declines or the server fails), and the versions of
// "KXPL1 VERSIONS" read back, odd answers included.

#include "entryedit.h"
#include "entryhistory.h"
#include "exceptions.h"
#include "filingcalls.h"
#include "params.h"
#include "patientsession.h"
#include "testboxes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The icon and button flags that File() expects the apply prompt to be shown with.
constexpr int Question = MsgBox::IconQuestion | MsgBox::YesNo;

// Passed in as the time of the edit, so the stamps are fixed text: the edit line shows 03/02/26
// 14:05 without the 31 seconds, and the delete lines show the date alone.
const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 31));

// Records the calls, with the values of a list parameter; an error for procedures in `Failing`.
class TRecordedCalls : public TFilingCalls {
public:
    // Plain parameters and list values are kept apart, so a test can check each in order, but not
    // how the two kinds were interleaved.
    struct TCall {
        QString Procedure;
        QStringList Literals;
        QStringList List;
    };
    QList<TCall> Calls;
    // Server lines by procedure name; a procedure without an entry here answers with an empty
    // list.
    QHash<QString, QStringList> Answers;
    QStringList Failing;

    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        TCall call{procedure, {}, {}};
        for (const TypedValue& v : params) {
            // A parameter with a filler is a list parameter: it is made to fill a record here, and
            // the values are copied out of that.
            if (v.Filler) {
                TParamRecord p;
                v.Filler->FillParam(p);
                EXPECT_EQ(p.PType, TParamType::list);
                for (const TMult::Entry& e : p.Mult.Entries()) {
                    // The size before the append is the expected subscript, so values must be
                    // numbered 0, 1, 2 without a gap. The count runs on across the whole call: a
                    // second list starting again at 0 would fail.
                    EXPECT_EQ(e.Subscript, QString::number(call.List.size()));
                    call.List << e.Value;
                }
            } else {
                call.Literals << v.Text;
            }
        }
        // Recorded before the error is raised, so a failed call still counts as one that was sent.
        Calls << call;
        if (Failing.contains(procedure))
            throw EBrokerError(u"Error encountered."_s, u"Function was: "_s + procedure, 20002,
                               QString());
        return Answers.value(procedure);
    }
    // Filing an edit and reading versions must go through Remote; a call here fails the test but
    // does not stop it.
    void List(const QString& procedure, const TListElements&) override {
        ADD_FAILURE() << "unexpected list call " << procedure.toStdString();
    }
};

// Checks that the subscripts are 0, 1, 2 and so on, then drops them, leaving the bare values to
// compare.
QStringList Values(const TListElements& elements) {
    QStringList values;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].first, QString::number(i));
        values << elements[i].second;
    }
    return values;
}

// Calls the composer directly, with no session, prompt or server. On an edit the order is memo,
// complication removal, edit stamp, held disposition; on a delete the removal line comes before
// the delete line and the held disposition is not filed.
TEST(EntryEditTest, EachKindOfEditFilesItsSignedLines) {
    const QString edited = u"Edited by: AP - 03/02/26 14:05"_s;
    const QString deleted = u"Entry deleted by: AP on 03/02/26"_s;
    const QString removed = u"Complication entry deleted by: AP on 03/02/26"_s;
    const QString disposition = u"Next draw: 03/16/2026 -AP"_s;
    const struct {
        const char* Name;
        QStringList Memo;
        // The disposition line taken out of the comments while the entry is edited; empty when the
        // entry had none.
        QString Held;
        bool Delete, Remove;
        QStringList Comments;
        // "0" when the complications go, otherwise empty. QString compares null and empty as
        // equal, so either passes.
        QString Flag;
    } cases[] = {
        {"an INR-only edit",
         {u"Doing well."_s, u"Diet reviewed."_s},
         disposition,
         false,
         false,
         {u"Doing well."_s, u"Diet reviewed."_s, edited, disposition},
         {}},
        {"an edit of an entry without a disposition",
         {u"Doing well."_s},
         {},
         false,
         false,
         {u"Doing well."_s, edited},
         {}},
        {"an emptied memo", {}, disposition, false, false, {edited, disposition}, {}},
        {"complications removed",
         {u"Doing well."_s},
         disposition,
         false,
         true,
         {u"Doing well."_s, removed, edited, disposition},
         u"0"_s},
        {"a delete", {}, disposition, true, false, {deleted}, {}},
        {"a delete with its complications",
         {},
         disposition,
         true,
         true,
         {removed, deleted},
         u"0"_s},
    };
    for (const auto& c : cases) {
        TEntryEditForm form;
        form.Date = QDate(2026, 2, 27);
        // A delete leaves INR, notice and weekly dose empty, yet they keep their places in the
        // filed list, so the later subscripts do not shift.
        form.Inr = c.Delete ? QString() : u"3.1"_s;
        form.Notice = c.Delete ? QString() : u"Phone"_s;
        form.WeeklyDose = c.Delete ? QString() : u"37.5"_s;
        form.MemoLines = c.Memo;
        form.DeleteEntry = c.Delete;
        form.RemoveComplications = c.Remove;
        const TEntryLog log =
            ComposeEntryLog({u"1001"_s, u"118"_s, u"101"_s, u"AP"_s, c.Held, kNow}, form);
        EXPECT_EQ(log.Comments, c.Comments) << c.Name;
        EXPECT_EQ(log.RemoveComplications, c.Flag) << c.Name;
        // The date comes from the form, 27 February, not from the 2 March on which the edit is
        // made.
        EXPECT_EQ(log.EditDate, u"02/27/26") << c.Name;
        // Eight fixed values take subscripts 0 to 7, the last being the number of comment lines
        // that follow from 8. The INR-only edit has four comments, so subscript 7 holds "4" and
        // the list has twelve values.
        QStringList expected{
            u"1001"_s,   u"118"_s,        u"02/27/26"_s, form.Inr,
            form.Notice, form.WeeklyDose, u"101"_s,      QString::number(c.Comments.size())};
        expected << c.Comments;
        EXPECT_EQ(Values(log.Elements), expected) << c.Name;
    }
}

class EntryFilingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSession.PatientId = u"1001"_s;
        FSession.UserId = u"101"_s;
        FSession.UserShortName = u"AP"_s;
        // The counts before the bar say how many comment and complication lines follow an entry:
        // "2,1" takes the next three strings and "1,0" takes one, so these six strings make two
        // entries.
        FSession.Flowsheet.Load(
            {u"2,1|01/19/2026^11^2.3^VOZA^5^40^5|5|5|5|5|5|10^In person^3260119.1^PRAXIS,ANNA^^^1"_s,
             u"Reviewed diet."_s, u"Next draw: 02/02/2026 -AP"_s,
             u"01/17/2026 - Gum bleeding after dental cleaning."_s,
             u"1,0|02/02/2026^12^2.6^VOZA^5^40^^Phone^3260202.1^^^^0"_s,
             u"Tolerating dose well."_s},
            QDate(2026, 3, 2));
        // Rows count from 1 and entries from 0, so row 1 is entry 0. Beginning the edit moves its
        // "Next draw" line out of the comments and holds it. If this fails, the test body does not
        // run.
        ASSERT_TRUE(FSession.Flowsheet.BeginEdit(1));
    }
    // Entry 0 with only the INR changed, 2.3 to 3.3. The memo lacks the disposition because the
    // flowsheet is holding it.
    TEntryEditForm Form() const {
        TEntryEditForm form;
        form.Date = QDate(2026, 1, 19);
        form.Inr = u"3.3"_s;
        form.Notice = u"In person"_s;
        form.WeeklyDose = u"40"_s;
        form.MemoLines = {u"Reviewed diet."_s};
        return form;
    }
    // Scripts one prompt per call, so a test can decline first and accept later.
    bool File(const TEntryEditForm& form, int answer) {
        TTestMessageBoxes boxes;
        boxes.Expect(EntryEditText::ApplyCaption, EntryEditText::Apply, Question, answer);
        return FileEntryEdit(FSession, form, kNow, FCalls);
    }

    TPatientSession FSession;
    TRecordedCalls FCalls;
};

TEST_F(EntryFilingTest, AFiledEditChangesTheRowInPlace) {
    TEntryEditForm form = Form();
    form.Date = QDate(2026, 1, 20);
    form.RemoveComplications = true;
    ASSERT_TRUE(File(form, MsgBox::IdYes));
    ASSERT_EQ(FCalls.Calls.size(), 1);
    const auto& call = FCalls.Calls[0];
    EXPECT_EQ(call.Procedure, u"KXPL1 LOG");
    // The complication flag travels as a plain parameter, outside the list.
    EXPECT_EQ(call.Literals, QStringList{u"0"_s});
    const QStringList filed{u"Reviewed diet."_s, u"Complication entry deleted by: AP on 03/02/26"_s,
                            u"Edited by: AP - 03/02/26 14:05"_s, u"Next draw: 02/02/2026 -AP"_s};
    // "11" is the entry's second piece, and the final "4" counts the comment lines checked next.
    EXPECT_EQ(call.List.mid(0, 8), (QStringList{u"1001"_s, u"11"_s, u"01/20/26"_s, u"3.3"_s,
                                                u"In person"_s, u"40"_s, u"101"_s, u"4"_s}));
    EXPECT_EQ(call.List.mid(8), filed);

    const TFlowsheet& flowsheet = FSession.Flowsheet;
    EXPECT_EQ(flowsheet.RowCells(1),
              (QStringList{u"01/20/26"_s, u"3.3"_s, u"In person"_s, u"40"_s, QString()}));
    EXPECT_EQ(flowsheet.Comments(0), filed);
    EXPECT_TRUE(flowsheet.Complications(0).isEmpty());
    EXPECT_EQ(flowsheet.EditRow(), -1);
    // The disposition is back among the comments, so the held copy must be gone, or a later cancel
    // could put it back a second time.
    EXPECT_TRUE(flowsheet.HeldDisposition().Line.isEmpty());
    // The pieces an edit does not carry stay; the other entry is untouched.
    EXPECT_EQ(flowsheet.FlowsheetEntries()[0].section(u'^', 6, 6), u"5|5|5|5|5|5|10");
    EXPECT_EQ(flowsheet.FlowsheetEntries()[0].section(u'^', 9, 9), u"PRAXIS,ANNA");
    EXPECT_EQ(flowsheet.RowCells(2).value(1), u"2.6");
    // Nothing is held any more: a later cancel changes nothing.
    FSession.Flowsheet.CancelEdit();
    EXPECT_EQ(flowsheet.Comments(0), filed);
}

// One edit stays open through a refusal, a server error and a cancel, so the order of these steps
// matters.
TEST_F(EntryFilingTest, ADeclinedOrFailedEditLeavesTheRowBeingEdited) {
    const QStringList before = FSession.Flowsheet.RowCells(1);
    EXPECT_FALSE(File(Form(), MsgBox::IdNo));
    EXPECT_TRUE(FCalls.Calls.isEmpty());
    FCalls.Failing << u"KXPL1 LOG"_s;
    // The prompt is accepted and the call goes out; the error reaches the caller before the row is
    // changed.
    EXPECT_THROW(File(Form(), MsgBox::IdYes), EBrokerError);
    EXPECT_EQ(FCalls.Calls.size(), 1);
    const TFlowsheet& f = FSession.Flowsheet;
    EXPECT_EQ(f.RowCells(1), before);
    EXPECT_EQ(f.EditRow(), 1);
    EXPECT_EQ(f.HeldDisposition().Line, u"Next draw: 02/02/2026 -AP");
    // The cancel then puts the disposition back where it was.
    FSession.Flowsheet.CancelEdit();
    EXPECT_EQ(FSession.Flowsheet.Comments(0),
              (QStringList{u"Reviewed diet."_s, u"Next draw: 02/02/2026 -AP"_s}));
    // With no row being edited, nothing is asked or sent.
    EXPECT_FALSE(FileEntryEdit(FSession, Form(), kNow, FCalls));
    EXPECT_EQ(FCalls.Calls.size(), 1);
}

TEST(EntryHistoryTest, VersionsReadWithTheirLinesAndOddAnswersDoNotCrash) {
    const QStringList answer{
        u"2,1|01/19/2026^1^2.3^In person^40^3260119.0915^PRAXIS,ANNA^FILED^"_s,
        u"Reviewed diet."_s,
        u"Next draw: 02/02/2026 -AP"_s,
        u"01/17/2026 - Gum bleeding"_s,
        u"1,0|01/20/26^2^3.3^In person^40^3260302.1405^PRAXIS,ANNA^EDITED^DATE,INR,COMMENTS"_s,
        u"Edited by: AP - 03/02/26 14:05"_s};
    const QList<TEntryVersion> versions = ReadEntryVersions(answer);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].Number, u"1");
    EXPECT_EQ(versions[0].Date, u"01/19/2026");
    // The first three digits count years from 1700, so 326 gives 2026; 0119 is the day and .0915
    // the time.
    EXPECT_EQ(versions[0].Made, u"01/19/26 09:15");
    EXPECT_EQ(versions[0].Change, u"FILED");
    EXPECT_EQ(versions[0].Comments,
              (QStringList{u"Reviewed diet."_s, u"Next draw: 02/02/2026 -AP"_s}));
    EXPECT_EQ(versions[0].Complications, QStringList{u"01/17/2026 - Gum bleeding"_s});
    EXPECT_EQ(versions[1].Inr, u"3.3");
    EXPECT_EQ(versions[1].Notice, u"In person");
    EXPECT_EQ(versions[1].Made, u"03/02/26 14:05");
    EXPECT_EQ(versions[1].MadeBy, u"PRAXIS,ANNA");
    // The field names arrive joined by bare commas and are spaced out for display.
    EXPECT_EQ(versions[1].Changed, u"DATE, INR, COMMENTS");
    EXPECT_EQ(versions[1].Comments, QStringList{u"Edited by: AP - 03/02/26 14:05"_s});

    // Counts reaching past the end take what lines there are. Counts that are negative or not
    // numbers take none, so the next line is read as a version of its own. Even an empty line
    // makes a version.
    const struct {
        const char* Name;
        QStringList Lines;
        qsizetype Versions;
    } odd[] = {
        {"no lines", {}, 0},
        {"counts past the end", {u"9,9|01/19/2026^1^2.3"_s, u"only line"_s}, 1},
        {"counts that are no numbers", {u"x,y|01/19/2026^1"_s, u"-2,-1|^2"_s}, 2},
        {"no pieces", {u""_s, u"^"_s}, 2},
    };
    for (const auto& c : odd) {
        const QList<TEntryVersion> read = ReadEntryVersions(c.Lines);
        EXPECT_EQ(read.size(), c.Versions) << c.Name;
    }
    // A time that cannot be read is shown as it came. value(0) gives an empty version instead of
    // failing on an empty list.
    EXPECT_EQ(ReadEntryVersions({u"1,0|d^1^^^^not a date"_s, u"x"_s}).value(0).Made, u"not a date");
}

TEST(EntryHistoryTest, TheVersionsAreAskedOfThePatientsEntry) {
    TRecordedCalls calls;
    calls.Answers[u"KXPL1 VERSIONS"_s] = {u"0,0|01/19/2026^1^2.3^^40^3260119^X^FILED^"_s};
    EXPECT_EQ(LoadEntryVersions(u"1001"_s, u"11"_s, calls).size(), 1);
    ASSERT_EQ(calls.Calls.size(), 1);
    // Patient first, then entry number, both as plain parameters.
    EXPECT_EQ(calls.Calls[0].Literals, (QStringList{u"1001"_s, u"11"_s}));
}

} // namespace
