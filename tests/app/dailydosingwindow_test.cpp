// The weekly schedule in the real window against the demo clinic, typed with real keys: the
// long-history patient (1001, the last entry's milligrams), the new patient (1002, one tablet a
// day at the clinic's strength, the strength required), the continued temporary entry (1003), and a
// last entry filed without daily milligrams.

#include "dailydosing.h"
#include "haldenserverprocess.h"
#include "inactivitytimer.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "testboxes.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Finds the schedule frame inside the opened window by its object name and drives it through its
// own fields and buttons, so a test sees what the whole window does with a change. Type goes in
// through key events and Total reads a shown sum back as a number.
class DailyDosingWindowTest : public WindowTest {
protected:
    TfraDailyDosing& Dosing() {
        auto* dosing = FWindow->findChild<TfraDailyDosing*>(u"fraDailyDosing"_s);
        EXPECT_NE(dosing, nullptr);
        return *dosing;
    }
    // Selecting everything first makes the first key replace the old text instead of adding to it.
    // Key events, unlike setText, also reach the field's key handlers, which keep tablets,
    // milligrams and totals in step.
    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Parses with the default locale. Text that is no number, an empty field included, gives 0.
    double Total(QLineEdit* field) { return QLocale().toDouble(field->text()); }
};

TEST_F(DailyDosingWindowTest, TheLongHistoryPatientChangesTheLastScheduleByKeys) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    TfraDailyDosing& d = Dosing();
    EXPECT_EQ(d.gbxDailyDosing->title(), u"Current Daily Dosing");
    EXPECT_TRUE(d.ckbTWD->isChecked());
    const double before = Total(d.edtTotM);
    const float strength = d.Schedule().PillStrength();
    // With a strength of 0 the milligram check below would expect 0, which an empty field also
    // yields, and so would prove nothing.
    ASSERT_GT(strength, 0);
    d.btnDD->click();
    Type(d.edtCT[0], u"1.5"_s);
    // At a strength of 5, for example, 1.5 tablets must show as 7.5 mg.
    EXPECT_FLOAT_EQ(QLocale().toFloat(d.edtCM[0]->text()), 1.5f * strength);
    // The field holds rounded text while WeekMg is the computed number, so they may differ by up
    // to half of the second decimal.
    EXPECT_NEAR(Total(d.edtTotM), d.Schedule().WeekMg(), 0.005);
    EXPECT_FALSE(d.lblWeekChange->text().isEmpty());
    d.btnCanDose->click();
    EXPECT_DOUBLE_EQ(Total(d.edtTotM), before);
}

TEST_F(DailyDosingWindowTest, ANewPatientStartsWithOneTabletADayAndMustKeepAStrength) {
    TTestMessageBoxes boxes;
    // Queued before Open because the question comes up during start-up; the Yes answer lets
    // start-up go on to completion.
    ExpectNewPatientQuestion(boxes, MsgBox::IdYes);
    TfrmPellinor& w = Open(u"D=1002"_s);
    ASSERT_TRUE(w.StartupCompleted());
    boxes.Verify();
    TfraDailyDosing& d = Dosing();
    EXPECT_EQ(d.gbxDailyDosing->title(), u"Suggested Daily Dosing");
    EXPECT_EQ(d.edtTotT->text(), u"7");
    EXPECT_FALSE(d.ckbTWD->isChecked());
    EXPECT_TRUE(d.lblWeekChange->text().isEmpty()); // no last dose to compare with
    EXPECT_TRUE(d.lblPS->text().startsWith(u"* "));
    // The strength field can take the focus only while its page is the one shown.
    w.pcMain->setCurrentWidget(w.tsInfo);
    d.cboPS->Edit()->setFocus();
    d.cboPS->Edit()->clear();
    boxes.Expect(u"Pill Strength Required"_s,
                 u"Pill Strength is required for New Patients.\r\nPlease enter a valid strenght in "
                 u"milligrams "
                 u"(e.g., 5)..."_s,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    // Runs the exit rule directly instead of moving the focus away. After the warning the week
    // must still stand at seven tablets, so clearing the strength does not wipe the schedule.
    d.cboPSExit();
    boxes.Verify();
    EXPECT_EQ(d.edtTotT->text(), u"7");
}

TEST_F(DailyDosingWindowTest, TheContinuedEntryShowsItsScheduleAndTakesChanges) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1003"_s);
    ASSERT_TRUE(w.StartupCompleted());
    TfraDailyDosing& d = Dosing();
    d.btnDD->click();
    Type(d.edtCM[6], u"2.5"_s);
    EXPECT_NEAR(Total(d.edtTotM), d.Schedule().WeekMg(), 0.005);
    // The same button opens the day fields and, pressed again, accepts them: they are disabled and
    // the typed 2.5 stays.
    d.btnDD->click();
    EXPECT_FALSE(d.edtCM[6]->isEnabled());
    EXPECT_EQ(d.edtCM[6]->text(), u"2.5");
}

// A last entry filed without daily milligrams (an older entry): one tablet a day is suggested at
// the last entry's strength, and typing milligrams turns it into tablets.
TEST(DailyDosingWithoutDailyMgTest, OneTabletADayAtTheLastStrengthIsSuggested) {
    THaldenServerProcess server;
    // Dated 14 days before the day of the run, so the entry never ages. Strength 2.5 and weekly
    // total 17.5 agree with one tablet a day (7 x 2.5), and the piece after the total, where daily
    // milligrams would stand, is empty.
    const QString entry =
        QDate::currentDate().addDays(-14).toString(u"MM/dd/yyyy"_s).prepend(u"0,0|"_s) +
        u"^7^2.4^VOZA^2.5^17.5^^Phone^^PRAXIS,ANNA^^^0"_s;
    ASSERT_TRUE(server.StartDemo({u"--fault-answer"_s, u"KXPL1 FLOWTT="_s + entry}))
        << server.StandardError().toStdString();
    {
        TTestMessageBoxes boxes;
        // Set before the window is built, since its constructor already runs the start-up that
        // signs on.
        ProvideBroker().AccessVerifyCodes = u"PLN1DEMO;PLN1DEMO!!"_s;
        TfrmPellinor w({u"S=127.0.0.1"_s, u"P="_s + QString::number(server.Port()), u"D=1001"_s});
        ASSERT_TRUE(w.StartupCompleted());
        auto* d = w.findChild<TfraDailyDosing*>(u"fraDailyDosing"_s);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->gbxDailyDosing->title(), u"Suggested Daily Dosing");
        EXPECT_EQ(d->edtTotT->text(), u"7");
        EXPECT_EQ(d->edtCM[0]->text(), u"2.5");
        EXPECT_EQ(d->edtTotM->text(), u"17.5");
        d->btnDD->click();
        d->edtCM[1]->setFocus();
        d->edtCM[1]->selectAll();
        QTest::keyClicks(d->edtCM[1], u"5"_s);
        // 5 mg at 2.5 mg a tablet is two tablets, so the week goes from 7 to 6 + 2 = 8.
        EXPECT_EQ(d->edtCT[1]->text(), u"2");
        EXPECT_EQ(d->edtTotT->text(), u"8");
        w.close();
    }
    // The window and the message boxes are gone by now, as the inner block has ended, so no window
    // is left using the call layer when it shuts down.
    StopTimeoutTimer();
    ShutdownCallLayer();
}

} // namespace
