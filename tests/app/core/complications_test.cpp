// The complication's code kept box by box, the text that files it, the note's items and the
// calls that file it on its own.

#include "complications.h"
#include "filingcalls.h"
#include "notetext.h"

#include <gtest/gtest.h>

namespace {

using B = TComplicationBox;
using C = TCommentBoxChange;

struct TClick {
    B Box;
    bool Ticked;
};

// One run of clicks on a fresh code. CommentEmpty holds for every click of the run, and LastChange
// is what the last click alone asks of the comment box.
struct TCodeCase {
    const char* Name;
    std::vector<TClick> Clicks;
    bool CommentEmpty;
    int Code;
    C LastChange;
};

class ComplicationCodeTest : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(ComplicationCodeTest, FollowsEachClick) {
    const TCodeCase& c = GetParam();
    TComplicationCode code;
    C last = C::None;
    // Only the answer to the last click is kept, so a case that is about the comment box has to
    // end with the click it tests.
    for (const TClick& click : c.Clicks)
        last = code.BoxClicked(click.Box, click.Ticked, c.CommentEmpty);
    EXPECT_EQ(code.Value(), c.Code);
    EXPECT_EQ(last, c.LastChange);
    // The comment is allowed exactly while the code is above 0, so this needs no column of its own
    // in the cases.
    EXPECT_EQ(code.CommentAllowed(), c.Code > 0);
}

// Each of the six major bleed boxes, Other among them, adds 1, Minor adds 10 and Thrombotic 100,
// and an untick takes the same amount off. All eight give 6 + 10 + 100 = 116. Other and Thrombotic
// also steer the comment box: a tick asks for it to be ticked, an untick asks for it to be
// unticked only when no comment is written, so that written text is not lost.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ComplicationCodeTest,
    ::testing::Values(
        TCodeCase{
            "DeathAndTransfusion", {{B::Death, true}, {B::Transfusion, true}}, true, 2, C::None},
        TCodeCase{
            "MinorAndThrombotic", {{B::Minor, true}, {B::Thrombotic, true}}, true, 110, C::Tick},
        TCodeCase{"OtherTicksTheComment", {{B::Other, true}}, true, 1, C::Tick},
        TCodeCase{"OtherUntickedWithoutComment",
                  {{B::Other, true}, {B::Other, false}},
                  true,
                  0,
                  C::Untick},
        TCodeCase{"OtherUntickedKeepsAWrittenComment",
                  {{B::Other, true}, {B::Other, false}},
                  false,
                  0,
                  C::None},
        TCodeCase{"ThromboticUntickedWithoutComment",
                  {{B::Death, true}, {B::Thrombotic, true}, {B::Thrombotic, false}},
                  true,
                  1,
                  C::Untick},
        TCodeCase{"ThromboticUntickedKeepsAWrittenComment",
                  {{B::Thrombotic, true}, {B::Thrombotic, false}},
                  false,
                  0,
                  C::None},
        TCodeCase{"MinorUnticked",
                  {{B::Death, true}, {B::Minor, true}, {B::Minor, false}},
                  true,
                  1,
                  C::None},
        TCodeCase{"EveryBox",
                  {{B::Hospitalization, true},
                   {B::Transfusion, true},
                   {B::Hemoglobin, true},
                   {B::Critical, true},
                   {B::Death, true},
                   {B::Other, true},
                   {B::Minor, true},
                   {B::Thrombotic, true}},
                  true,
                  116,
                  C::Tick},
        // At 0 an untick changes nothing: the code never goes below 0.
        TCodeCase{"UntickAtZero",
                  {{B::Death, false}, {B::Minor, false}, {B::Thrombotic, false}},
                  true,
                  0,
                  C::Untick}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(ComplicationCodeTest, ResetLeavesTheUntickingOfTheBoxesWithoutEffect) {
    TComplicationCode code;
    code.BoxClicked(B::Thrombotic, true, true);
    code.BoxClicked(B::Minor, true, true);
    code.BoxClicked(B::Death, true, true);
    // Thrombotic 100, Minor 10 and Death 1.
    ASSERT_EQ(code.Value(), 111);
    code.Reset();
    // Boxes that are cleared after a reset still report their unticking. If those clicks were
    // subtracted, the code would end at -111 and not at 0.
    for (B box : {B::Thrombotic, B::Minor, B::Death})
        code.BoxClicked(box, false, true);
    EXPECT_EQ(code.Value(), 0);
    EXPECT_FALSE(code.CommentAllowed());
}

// Builds the boxes of a case. A null comment, the default, leaves the comment unticked, while an
// empty string that is not null would tick it.
TComplicationBoxes Ticked(std::initializer_list<B> boxes, const QString& comment = {}) {
    TComplicationBoxes b;
    for (B box : boxes)
        b.Tick(box);
    b.CommentTicked = !comment.isNull();
    b.CommentText = comment;
    return b;
}

struct TTextCase {
    const char* Name;
    TComplicationBoxes Boxes;
    QString Text;
};

class ComplicationTextTest : public ::testing::TestWithParam<TTextCase> {};

// The order is that of the text and not of the ticking: Transfusion and then Death still gives
// Death first.
TEST_P(ComplicationTextTest, NamesTheItemsInOrder) {
    EXPECT_EQ(ComplicationsText(GetParam().Boxes), GetParam().Text);
}

// Each item ends with a caret, a major bleed begins with "MB:" and a comment line with "C:". Other
// has no item of its own and shows only through its comment. A blank line inside the comment is
// kept as "C:^", but the line break at its end adds no item.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ComplicationTextTest,
    ::testing::Values(
        TTextCase{"DeathAndTransfusion", Ticked({B::Transfusion, B::Death}),
                  QStringLiteral("MB:Death^MB:Requiring transfusion of 2 or more units^")},
        TTextCase{"MinorAndThrombotic", Ticked({B::Thrombotic, B::Minor}),
                  QStringLiteral("Minor Bleed^Thrombotic event^")},
        TTextCase{"OtherIsItsComment", Ticked({B::Other}, QStringLiteral("Gum bleeding")),
                  QStringLiteral("C:Gum bleeding^")},
        TTextCase{"EveryMajorBleed",
                  Ticked({B::Hospitalization, B::Transfusion, B::Hemoglobin, B::Critical, B::Death,
                          B::Other}),
                  QStringLiteral("MB:Death^MB:Bleed into critical area or organ^MB:Resulting in "
                                 "hospitalization^MB:Drop in hemoglobin of 2gm/dl or more^"
                                 "MB:Requiring transfusion of 2 or more units^")},
        TTextCase{"CommentLinesAfterTheBoxes",
                  Ticked({B::Critical, B::Minor, B::Thrombotic},
                         QStringLiteral("GI bleed\n\nBP: 140/90\n")),
                  QStringLiteral("MB:Bleed into critical area or organ^Minor Bleed^Thrombotic "
                                 "event^C:GI bleed^C:^C:BP: 140/90^")},
        // The comment memo counts only while "Complication Comment:" is ticked.
        TTextCase{"CommentNotTicked",
                  [] {
                      TComplicationBoxes b = Ticked({B::Death}, QStringLiteral("kept aside"));
                      // Ticked() ticks the comment whenever it is given a text, so the tick has to
                      // be taken back afterwards to get a text without one.
                      b.CommentTicked = false;
                      return b;
                  }(),
                  QStringLiteral("MB:Death^")},
        // A caret would split the comment's item in two.
        TTextCase{"CaretInAComment", Ticked({B::Other}, QStringLiteral("INR 4^5")),
                  QStringLiteral("C:INR 4 5^")},
        TTextCase{"Nothing", Ticked({}), QString()}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(ComplicationCommentTest, TheLongestCommentTakenStillFitsOneParameter) {
    EXPECT_EQ(CommentItemsLength(QString()), 0);
    // A line costs its own length plus 3, for "C:" and the caret: 4 for "a", 3 for the blank line
    // and 5 for "bc". The last line break costs nothing.
    EXPECT_EQ(CommentItemsLength(QStringLiteral("a\n\nbc\n")), 12) << "C:a^ C:^ C:bc^";
    // Every box ticked and the comment at its room: both filed forms stay within 999 characters.
    const qsizetype lines = 7;
    // Taking off the 3 characters that each item adds makes the seven lines fill the room, but for
    // what the division leaves over. The further line "x" tried below costs 4, so a new room must
    // leave less than 4 over for that check to hold.
    const QString line(ComplicationCommentRoom / lines - 3, QLatin1Char('x'));
    QStringList comment;
    for (qsizetype i = 0; i < lines; ++i)
        comment << line;
    TComplicationBoxes every;
    every.Ticked.fill(true);
    every.CommentTicked = true;
    every.CommentText = comment.join(QLatin1Char('\n'));
    ASSERT_TRUE(CommentFits(every.CommentText));
    EXPECT_FALSE(CommentFits(every.CommentText + QStringLiteral("\nx")));
    TComplicationReport r;
    r.Text = ComplicationsText(every);
    r.UserShortName = QString(20, QLatin1Char('U'));
    r.Today = QDate(2026, 12, 21);
    // The two forms add different things to the same text: this one the closing part with the date
    // and the user's name, the next one the code and date in front, 13 characters with 116, the
    // highest code. The room for the comment has to leave space for the longer of them.
    EXPECT_LE(EnteredText(r).size(), 999);
    EXPECT_LE(QString(QStringLiteral("116|12/21/26^") + r.Text).size(), 999);
}

TEST(ComplicationNoteTest, TheNoteQuotesTheItemsOnlyWhileTheCodeIsAboveZero) {
    const TComplicationBoxes boxes =
        Ticked({B::Death, B::Minor, B::Other}, QStringLiteral("Fell at home"));
    // The boxes are ticked, but the code decides: at 0 nothing is quoted.
    EXPECT_TRUE(NoteComplicationItems(0, boxes).isEmpty());
    TNoteInput input;
    input.Clinic.ClinicName = QStringLiteral("Anticoagulation");
    input.RecordWeeklyDose = false;
    // 12 is the code of these boxes: Death 1, Other 1 and Minor 10.
    input.Complications = NoteComplicationItems(12, boxes);
    const QStringList lines = IntakeNoteText(input).Lines;
    const qsizetype at = lines.indexOf(QStringLiteral("Complication(s):"));
    ASSERT_GE(at, 0);
    // Seven lines from the heading on, closed by a line of one blank. Other is not named under the
    // major bleeds; its text stands under "Comments:".
    EXPECT_EQ(lines.mid(at, 7),
              (QStringList{QStringLiteral("Complication(s):"), QStringLiteral("  Major Bleed(s):"),
                           QStringLiteral("    Death"), QStringLiteral("  Minor Bleed"),
                           QStringLiteral("  Comments:"), QStringLiteral("    Fell at home"),
                           QStringLiteral(" ")}));
}

// Stands in for the server and keeps the calls in order, each as the procedure name followed by
// the texts of its parameters.
class TRecordedCalls : public TFilingCalls {
public:
    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        QStringList texts{procedure};
        for (const TypedValue& v : params)
            texts << v.Text;
        Calls << texts;
        return {QStringLiteral("1")};
    }
    // Only the name is kept, so the elements of a list call cannot be checked with this class.
    void List(const QString& procedure, const TListElements&) override {
        Calls << QStringList{procedure};
    }
    QList<QStringList> Calls;
};

TEST(ComplicationReportTest, FilesTheEnteredTextAndReleasesTheRecord) {
    TComplicationReport r;
    r.PatientId = QStringLiteral("1001");
    r.UserId = QStringLiteral("101");
    r.UserShortName = QStringLiteral("CD");
    r.Code = 2;
    r.Text = ComplicationsText(Ticked({B::Death, B::Transfusion}));
    // The two dates differ on purpose: the day of the complication is the last parameter of the
    // call, while today appears only inside the entered text.
    r.Date = QDate(2026, 12, 19);
    r.Today = QDate(2026, 12, 21);
    // The items already end with a caret and the closing part brings another, hence the two in a
    // row.
    const QString entered =
        QStringLiteral("MB:Death^MB:Requiring transfusion of 2 or more units^^         entered: "
                       "12/21/26 -CD");
    EXPECT_EQ(EnteredText(r), entered);
    TRecordedCalls calls;
    FileComplicationReport(calls, r);
    ReleaseRecord(calls, r.PatientId);
    // The report is filed before the record is unlocked. Filing does not unlock by itself; the
    // caller makes the second call.
    EXPECT_EQ(calls.Calls,
              (QList<QStringList>{{QStringLiteral("KXPL3 COMPENT"), QStringLiteral("1001"),
                                   QStringLiteral("101"), QStringLiteral("2"), entered,
                                   QStringLiteral("12/19/26")},
                                  {QStringLiteral("KXPL1 UNLOCK"), QStringLiteral("1001")}}));
}

} // namespace
