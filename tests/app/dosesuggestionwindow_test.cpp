// The dose suggestion in the real window against a demo server: the protocol is read only once
// the suggestion is first shown, nothing is filled by itself, "U&se suggestion" types the
// schedule into the day fields (the milligrams and the weekly change follow as for typing), a
// suggestion the entry no longer gives is shown afresh instead of filled, and the interim note
// records whether the suggestion was used or overridden.

#include "completionwindowfixture.h"
#include "dailydosing.h"
#include "dosesuggestionpanel.h"
#include "noteeditor.h"
#include "notetext.h"
#include "weeklychange.h"

namespace {

class DoseSuggestionWindowTest : public CompletionWindowTest {
protected:
    static TfraDoseSuggestion& Panel(TfrmPellinor& w) {
        return *TWindowDriver::NewEntry(w).fraDoseSuggestion;
    }
    static TfraDailyDosing& Dosing(TfrmPellinor& w) {
        return *TWindowDriver::NewEntry(w).fraDailyDosing;
    }
    static void ShowNewEntry(TfrmPellinor& w) {
        w.pcMain->setCurrentWidget(w.tsInfo);
        w.fraEnterInfo->ShowPage(TfraEnterInfo::TPage::NewEntry);
    }
    static void ShowExit(TfrmPellinor& w) {
        w.pcMain->setCurrentWidget(w.tsDem);
        w.pcMain->setCurrentWidget(w.tsExit);
    }
    static std::array<QString, 7> Days(const std::array<QLineEdit*, 7>& fields) {
        std::array<QString, 7> texts;
        for (size_t d = 0; d < 7; ++d)
            texts[d] = fields[d]->text();
        return texts;
    }
    static std::array<QString, 7> Tablets(const TDoseSuggestion& s) {
        std::array<QString, 7> texts;
        for (int d = 0; d < 7; ++d)
            texts[size_t(d)] = s.Schedule.TabletText(d);
        return texts;
    }
    int ProtocolCalls() const { return int(CalledOf({u"KXPL3 DOSEPROT"_s}).size()); }
};

TEST_F(DoseSuggestionWindowTest, UseSuggestionFillsTheDayFieldsAsTypingDoes) {
    TfrmPellinor& w = Open(u"1001"_s);
    EXPECT_EQ(ProtocolCalls(), 0) << "start-up asks nothing for the suggestion";
    ShowNewEntry(w);
    TfraDoseSuggestion& panel = Panel(w);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(ProtocolCalls(), 1);
    const TSuggestionResult& shown = panel.Result();
    ASSERT_TRUE(shown.Suggestion) << shown.NoSuggestion.toStdString();
    const TDoseSuggestion s = *shown.Suggestion;
    EXPECT_EQ(panel.lblReason->text(), s.Reason);
    EXPECT_TRUE(s.Reason.startsWith(u"INR "_s + w.Session().Entry.ShownInr.trimmed()));
    EXPECT_TRUE(panel.lblBand->text().contains(s.BandText));
    EXPECT_TRUE(panel.lblRecheck->text().contains(TVisitEntry::DateText(s.Recheck)));
    EXPECT_TRUE(panel.btnUseSuggestion->isEnabled());

    // Shown, not filled: the schedule is still the last entry's, only viewed.
    TfraDailyDosing& dosing = Dosing(w);
    EXPECT_FALSE(dosing.Editing());

    panel.btnUseSuggestion->click();
    EXPECT_TRUE(dosing.Editing());
    EXPECT_EQ(Days(dosing.edtCT), Tablets(s));
    const float strength = dosing.Schedule().PillStrength();
    for (int d = 0; d < 7; ++d)
        EXPECT_FLOAT_EQ(QLocale().toFloat(dosing.edtCM[size_t(d)]->text()),
                        float(s.Schedule.DayMg(d)))
            << d;
    EXPECT_DOUBLE_EQ(QLocale().toDouble(dosing.edtTotM->text()), s.Schedule.WeekMg());
    EXPECT_EQ(dosing.lblWeekChange->text(),
              WeeklyChangeText(s.Schedule.WeekMg(), LastWeeklyDose(w.Session().Flowsheet), false));
    EXPECT_EQ(float(s.Schedule.Strength), strength);
    dosing.btnDD->click(); // "&OK"
    EXPECT_FALSE(dosing.Editing());

    // Shown again: the protocol is not read twice.
    w.pcMain->setCurrentWidget(w.tsDem);
    ShowNewEntry(w);
    EXPECT_EQ(ProtocolCalls(), 1);

    // The interim note says it was used; a changed day makes it overridden.
    ShowExit(w);
    D.Exit(w).rbSoffice->click();
    D.Exit(w).btnInterimNote->click();
    TfraNoteEditor& editor = *w.fraExit->gbxDC;
    ASSERT_TRUE(editor.isVisible());
    const QStringList lines = editor.Text().split(u'\n');
    const QStringList used = lines.filter(u"Dose suggestion (clinic protocol): "_s);
    ASSERT_EQ(used.size(), 1) << editor.Text().toStdString();
    EXPECT_TRUE(used[0].endsWith(u": used."_s)) << used[0].toStdString();

    ShowNewEntry(w);
    dosing.btnDD->click();
    QLineEdit* sunday = dosing.edtCT[0];
    sunday->setFocus();
    sunday->selectAll();
    const QString other = s.Schedule.Tablets[0] >= 1 ? u"0.5"_s : u"1"_s;
    QTest::keyClicks(sunday, other);
    dosing.btnDD->click();
    ShowExit(w); // the untouched note follows the entry
    const QStringList overridden =
        editor.Text().split(u'\n').filter(u"Dose suggestion (clinic protocol): "_s);
    ASSERT_EQ(overridden.size(), 1);
    EXPECT_TRUE(overridden[0].contains(u": overridden, "_s)) << overridden[0].toStdString();
}

TEST_F(DoseSuggestionWindowTest, ASuggestionTheEntryNoLongerGivesIsShownAfreshNotFilled) {
    TfrmPellinor& w = Open(u"1001"_s);
    ShowNewEntry(w);
    TfraDoseSuggestion& panel = Panel(w);
    ASSERT_TRUE(panel.Result().Suggestion);
    const QString first = panel.lblSchedule->text();
    TfraDailyDosing& dosing = Dosing(w);
    const std::array<QString, 7> before = Days(dosing.edtCT);

    // The strength changes while the schedule is viewed: the shown schedule is stale.
    const QString strength = dosing.Schedule().PillStrength() == 5 ? u"2.5"_s : u"5"_s;
    dosing.cboPS->SetItemIndex(dosing.cboPS->Items().IndexOf(strength));
    dosing.cboPSExit();
    const std::array<QString, 7> atNewStrength = Days(dosing.edtCT);
    EXPECT_NE(atNewStrength, before);
    panel.btnUseSuggestion->click();
    EXPECT_FALSE(dosing.Editing()) << "nothing filled";
    EXPECT_EQ(Days(dosing.edtCT), atNewStrength);
    EXPECT_NE(panel.lblSchedule->text(), first);
    EXPECT_TRUE(panel.lblSchedule->text().startsWith(u"Tablets of "_s + strength + u" mg:"_s));

    // Pressed again, the suggestion now shown is the one filled.
    panel.btnUseSuggestion->click();
    EXPECT_TRUE(dosing.Editing());
    EXPECT_EQ(Days(dosing.edtCT), Tablets(*panel.Result().Suggestion));
}

TEST_F(DoseSuggestionWindowTest, ANewPatientGetsTheReasonInstead) {
    D.Boxes.Expect(u"New Anticoagulation Patient"_s,
                   u"Patient is NOT in Anticoagulation database.\r\nAdd patient to file and "
                   u"continue?"_s,
                   Question, MsgBox::IdYes);
    TfrmPellinor& w = Open(u"1002"_s);
    ShowNewEntry(w);
    TfraDoseSuggestion& panel = Panel(w);
    EXPECT_FALSE(panel.Result().Suggestion);
    EXPECT_EQ(panel.lblReason->text(), DoseSuggestionText::NewPatient);
    EXPECT_FALSE(panel.btnUseSuggestion->isEnabled());
    EXPECT_FALSE(panel.lblSchedule->isVisible());
    TNoteInput in;
    w.fraEnterInfo->FillNoteInput(in);
    EXPECT_TRUE(in.DoseSuggestion.isEmpty());
}

} // namespace
