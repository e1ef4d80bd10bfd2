// The weekly schedule in the real window against the demo clinic, typed with real keys: the
// long-history patient (1001, the last entry's milligrams), the new patient (1002, one tablet a
// day at the clinic's strength, the strength required) and the continued temporary entry (1003).

#include "dailydosing.h"
#include "kxcombobox.h"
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

class DailyDosingWindowTest : public WindowTest {
protected:
    TfraDailyDosing& Dosing() {
        auto* dosing = FWindow->findChild<TfraDailyDosing*>(u"fraDailyDosing"_s);
        EXPECT_NE(dosing, nullptr);
        return *dosing;
    }
    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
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
    ASSERT_GT(strength, 0);
    d.btnDD->click();
    Type(d.edtCT[0], u"1.5"_s);
    EXPECT_FLOAT_EQ(QLocale().toFloat(d.edtCM[0]->text()), 1.5f * strength);
    EXPECT_NEAR(Total(d.edtTotM), d.Schedule().WeekMg(), 0.005);
    EXPECT_FALSE(d.lblWeekChange->text().isEmpty());
    d.btnCanDose->click();
    EXPECT_DOUBLE_EQ(Total(d.edtTotM), before);
}

TEST_F(DailyDosingWindowTest, ANewPatientStartsWithOneTabletADayAndMustKeepAStrength) {
    TTestMessageBoxes boxes;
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
    w.pcMain->setCurrentWidget(w.tsInfo);
    d.cboPS->Edit()->setFocus();
    d.cboPS->Edit()->clear();
    boxes.Expect(u"Pill Strength Required"_s,
                 u"Pill Strength is required for New Patients.\r\nPlease enter a valid strenght in "
                 u"milligrams "
                 u"(e.g., 5)..."_s,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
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
    d.btnDD->click();
    EXPECT_FALSE(d.edtCM[6]->isEnabled());
    EXPECT_EQ(d.edtCM[6]->text(), u"2.5");
}

} // namespace
