// The visit entry's rules: accepting an outside lab against the INR shown, the new-entry panel's
// OK, "C&lear INR" with its Undo and the missed appointment.

#include "visitentry.h"

#include <gtest/gtest.h>

namespace {

// The rules get today's date as an argument, so the results do not depend on the clock. From this
// date, one day back is 03/01, three days back is 02/27 and thirty days back is 01/31.
const QDate kToday(2026, 3, 2);

// Gives an entry that shows INR 2.6 of today unless told otherwise. An empty date stands for a
// patient without a last INR. The empty visit code and the false make it a new entry; the last
// test passes a code and true instead.
TVisitEntry Started(const QString& inr = QStringLiteral("2.6"),
                    const QString& date = QStringLiteral("03/02/2026")) {
    TVisitEntry e;
    e.Start(inr, date, QStringLiteral("03/02/26"), QString(), false);
    return e;
}

// The arguments are ordered by how often the cases change them, not in the order of the struct's
// fields, so the return line rearranges them. The defaults alone make a lab that is accepted: it
// has an INR and a location.
TOutsideLabInput Lab(const QDate& drawn, const QString& inr = QStringLiteral("3.1"),
                     const QString& hct = QString(),
                     const QString& location = QStringLiteral("NORTHFIELD LAB")) {
    return {inr, hct, drawn, location};
}

// The draw date is compared with the date of the INR shown. On the same day or later, the lab's
// INR replaces it; earlier, the historical question is asked and the shown INR stays. A continued
// entry does both: it asks and shows the new value. A lab without a location, without any value or
// with a future date is stopped and changes nothing shown.
TEST(VisitEntryTest, AcceptingAnOutsideLabComparesItWithTheShownInr) {
    using namespace VisitEntryText;
    // ShownDate has a four-digit year. ShownDateAfter has a two-digit year when the lab replaced
    // the INR, and is the untouched four-digit text when it did not.
    struct Case {
        const char* Name;
        QString ShownDate;
        TOutsideLabInput Lab;
        bool TempSave;
        QString StopText, StopCaption;
        bool Historical, Shown;
        QString ShownInr, ShownDateAfter;
    } cases[] = {
        {"same day as the last INR",
         QStringLiteral("03/02/2026"),
         Lab(kToday),
         false,
         {},
         {},
         false,
         true,
         QStringLiteral("3.1"),
         QStringLiteral("03/02/26")},
        {"after the last INR",
         QStringLiteral("02/16/2026"),
         Lab(kToday.addDays(-1)),
         false,
         {},
         {},
         false,
         true,
         QStringLiteral("3.1"),
         QStringLiteral("03/01/26")},
        {"before the last INR",
         QStringLiteral("03/02/2026"),
         Lab(kToday.addDays(-3)),
         false,
         {},
         {},
         true,
         false,
         QStringLiteral("2.6"),
         QStringLiteral("03/02/2026")},
        {"before the last INR, continued entry",
         QStringLiteral("03/02/2026"),
         Lab(kToday.addDays(-3)),
         true,
         {},
         {},
         true,
         true,
         QStringLiteral("3.1"),
         QStringLiteral("02/27/26")},
        {"no last INR",
         QString(),
         Lab(kToday.addDays(-30)),
         false,
         {},
         {},
         false,
         true,
         QStringLiteral("3.1"),
         QStringLiteral("01/31/26")},
        {"no location", QStringLiteral("03/02/2026"),
         Lab(kToday, QStringLiteral("3.1"), QString(), QString()), false, LocationRequired,
         LocationRequiredCaption, false, false, QStringLiteral("2.6"),
         QStringLiteral("03/02/2026")},
        {"no values", QStringLiteral("03/02/2026"), Lab(kToday, QString()), false, LabValueNeeded,
         LabValueNeededCaption, false, false, QStringLiteral("2.6"), QStringLiteral("03/02/2026")},
        {"HCT alone",
         QStringLiteral("02/16/2026"),
         Lab(kToday, QString(), QStringLiteral("41")),
         false,
         {},
         {},
         false,
         true,
         QString(),
         QStringLiteral("03/02/26")},
        {"tomorrow", QStringLiteral("03/02/2026"), Lab(kToday.addDays(1)), false, FutureDate,
         FutureDateCaption, false, false, QStringLiteral("2.6"), QStringLiteral("03/02/2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a fresh entry, since accepting a lab changes the entry itself.
        TVisitEntry e = Started(QStringLiteral("2.6"), c.ShownDate);
        e.ContinuingTempSave = c.TempSave;
        const TOutsideLabAcceptance a = e.AcceptOutsideLab(c.Lab, QString(), kToday);
        EXPECT_EQ(a.Stop.Text, c.StopText);
        EXPECT_EQ(a.Stop.Caption, c.StopCaption);
        EXPECT_EQ(a.HistoricalQuestion, c.Historical);
        EXPECT_EQ(a.InrShown, c.Shown);
        // The INR order is to be cleared exactly when the lab's INR is shown, so one expected
        // value serves both checks.
        EXPECT_EQ(a.ClearInrOrder, c.Shown);
        EXPECT_EQ(e.ShownInr, c.ShownInr);
        EXPECT_EQ(e.ShownInrDate, c.ShownDateAfter);
        // The lab counts as entered even while the historical question is open; only a stop keeps
        // this flag false.
        EXPECT_EQ(e.OutsideLabEntered, c.StopText.isEmpty());
        // The page follows from the question and the entry's state, not from the stop: a refused
        // lab also gives NewEntry here, so a caller has to look at Stop first.
        EXPECT_EQ(e.PageAfterAcceptance(a.HistoricalQuestion),
                  c.Historical ? TEntryPage::Unchanged : TEntryPage::NewEntry);
    }
}

TEST(VisitEntryTest, AClearedInrStillCountsAsTheComparisonBasis) {
    TVisitEntry e = Started();
    e.ToggleClearInr();
    // The shown INR is blank by now, yet a draw of 03/01 is still compared with 03/02 and asks.
    // Going by the blank value would behave like the case without a last INR, which does not ask.
    const TOutsideLabAcceptance a = e.AcceptOutsideLab(Lab(kToday.addDays(-1)), QString(), kToday);
    EXPECT_TRUE(a.HistoricalQuestion);
    EXPECT_EQ(e.LastInrDate, kToday);
    EXPECT_EQ(e.LastInrValue, u"2.6");
}

TEST(VisitEntryTest, OnlyAnOlderRecordedHctAsksBeforeBeingReplaced) {
    struct Case {
        QString Hct, LastHctDate;
        bool Ask;
    } cases[] = {
        {QStringLiteral("41"), QStringLiteral("03/02/2026"), true},
        {QStringLiteral("41"), QStringLiteral("02/27/2026"), false},
        {QStringLiteral("41"), QString(), false},
        {QString(), QStringLiteral("03/02/2026"), false},
    };
    for (const Case& c : cases) {
        TVisitEntry e = Started();
        // The draw is dated 03/01. A recorded HCT of 03/02 is newer, so replacing it needs a
        // question; one of 02/27 does not, and neither does a lab without an HCT.
        EXPECT_EQ(e.AcceptOutsideLab(Lab(kToday.addDays(-1), QStringLiteral("3.1"), c.Hct),
                                     c.LastHctDate, kToday)
                      .AskNewerHct,
                  c.Ask)
            << c.Hct.toStdString() << ' ' << c.LastHctDate.toStdString();
    }
}

TEST(VisitEntryTest, AHistoricalEntryShowsThePastInrAndTurnsOffTempSave) {
    TVisitEntry e = Started();
    e.AcceptHistorical(Lab(QDate(2026, 2, 20)));
    EXPECT_TRUE(e.HistoricalEntry);
    EXPECT_EQ(e.ShownInr, u"3.1");
    EXPECT_EQ(e.ShownInrDate, u"02/20/26");
    EXPECT_FALSE(e.TempSaveEnabled);
    EXPECT_FALSE(e.EncounterDataEnabled);
    // Declining after accepting has to turn all three flags back, or the entry would stay without
    // temporary save and encounter data.
    e.DeclineHistorical();
    EXPECT_FALSE(e.HistoricalEntry);
    EXPECT_TRUE(e.TempSaveEnabled);
    EXPECT_TRUE(e.EncounterDataEnabled);
}

TEST(VisitEntryTest, OkFillsEmptyCommentsAndChoosesThePage) {
    struct Case {
        QStringList Comments;
        bool OutsideLab;
        QString Location;
        QStringList Filed;
        TEntryPage Page;
    } cases[] = {
        {{}, false, QString(), {QStringLiteral("NONE")}, TEntryPage::Complete},
        {{QString()}, false, QString(), {QStringLiteral("NONE")}, TEntryPage::Complete},
        {{QStringLiteral("doing well")},
         false,
         QStringLiteral("NORTHFIELD LAB"),
         {QStringLiteral("doing well")},
         TEntryPage::OutsideLab},
        {{QStringLiteral("doing well")},
         true,
         QStringLiteral("NORTHFIELD LAB"),
         {QStringLiteral("doing well")},
         TEntryPage::Complete},
    };
    for (const Case& c : cases) {
        TVisitEntry e = Started();
        e.OutsideLabEntered = c.OutsideLab;
        // AcceptEntry fills the list it is given, so it gets a copy. An empty list and a list with
        // one empty text both become "NONE".
        QStringList comments = c.Comments;
        // A location without an accepted outside lab leads to the outside lab page, since that
        // result is still to be entered; once the lab is in, the same location leads to the
        // closing page.
        EXPECT_EQ(e.AcceptEntry(comments, c.Location), c.Page);
        EXPECT_EQ(comments, c.Filed);
        EXPECT_TRUE(e.EntryAccepted);
        e.CancelEntry();
        EXPECT_FALSE(e.EntryAccepted);
    }
    // After OK an accepted outside lab goes to the closing page.
    TVisitEntry e = Started();
    QStringList comments;
    // The accepted entry is what makes the difference: before OK, the same call of
    // PageAfterAcceptance gives NewEntry.
    e.AcceptEntry(comments, QString());
    EXPECT_EQ(e.PageAfterAcceptance(false), TEntryPage::Complete);
}

TEST(VisitEntryTest, ClearAndUndoRestoreTheInrAndMissedAlwaysEndsCleared) {
    TVisitEntry e = Started();
    // The first toggle saves value and date before blanking them, and the second puts them back
    // with the date's four-digit year as it was.
    e.ToggleClearInr();
    EXPECT_EQ(e.ShownInr, QString());
    EXPECT_EQ(e.ShownInrDate, QString());
    EXPECT_EQ(e.ClearButtonCaption(), u"&Undo");
    EXPECT_EQ(e.SavedInrValue, u"2.6");
    EXPECT_EQ(e.SavedInrDate, u"03/02/2026");
    e.ToggleClearInr();
    EXPECT_EQ(e.ShownInr, u"2.6");
    EXPECT_EQ(e.ShownInrDate, u"03/02/2026");
    EXPECT_EQ(e.ClearButtonCaption(), u"C&lear INR");
    // Missed from the cleared state keeps what the first clear saved.
    e.ToggleClearInr();
    // This must neither toggle, which would bring the INR back, nor save again, which would
    // overwrite 2.6 with the blank value. The undo below depends on that.
    e.MissedAppointment();
    EXPECT_EQ(e.VisitCode, 3);
    EXPECT_TRUE(e.InrCleared);
    EXPECT_EQ(e.ShownInr, QString());
    EXPECT_EQ(e.SavedInrValue, u"2.6");
    EXPECT_EQ(e.SavedInrDate, u"03/02/2026");
    e.ToggleClearInr();
    EXPECT_EQ(e.ShownInr, u"2.6");
}

TEST(VisitEntryTest, StartTakesTheContinuedVisitCodeInRange) {
    // The list's type is written out because nested braces have no type that the loop could
    // deduce. Code 3 is kept, while 4 lies outside the range and an empty text is no number, so
    // both give 0.
    for (auto [code, expected] : std::initializer_list<std::pair<QString, int>>{
             {QStringLiteral("3"), 3}, {QStringLiteral("4"), 0}, {QString(), 0}}) {
        TVisitEntry e;
        e.Start(QStringLiteral("2.6"), QString(), QString(), code, true);
        EXPECT_EQ(e.VisitCode, expected) << code.toStdString();
    }
}

} // namespace
