// The weekly schedule as the user changes it: real key events in the day fields, the other side
// following on every key release, the two warnings once per visit to a field, OK and Cancel, and
// the strength field's rule.

#include "dailydosing.h"
#include "kxcombobox.h"
#include "sessionfixture.h"
#include "testboxes.h"
#include "testenv.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2026, 3, 2);

// A last entry of 5 mg tablets, 5 mg every day but 7.5 on Monday and Thursday.
QString LastEntry() {
    return u"0,0|02/16/2026^12^2.6^VOZA^5^40^5|7.5|5|5|7.5|5|5^Phone^3260216.1^PRAXIS,ANNA^A "
           "Fib^2.0-3.0^0"_s;
}

class DailyDosingTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadFlowsheet(FSession, {LastEntry()}, kToday);
        FFrame = std::make_unique<TfraDailyDosing>(FSession);
        FFrame->LoadFromSession();
        FFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FFrame.get()));
    }
    // Replaces a day field's text by typing, as the user does.
    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    QStringList Texts(const std::array<QLineEdit*, 7>& fields) const {
        QStringList texts;
        for (QLineEdit* f : fields)
            texts << f->text();
        return texts;
    }

    TPatientSession FSession;
    std::unique_ptr<TfraDailyDosing> FFrame;
};

TEST_F(DailyDosingTest, ViewingShowsTheLastScheduleAndChangingFollowsEveryKey) {
    TfraDailyDosing& f = *FFrame;
    EXPECT_EQ(f.gbxDailyDosing->title(), u"Current Daily Dosing");
    EXPECT_EQ(Texts(f.edtCM),
              (QStringList{u"5"_s, u"7.5"_s, u"5"_s, u"5"_s, u"7.5"_s, u"5"_s, u"5"_s}));
    EXPECT_EQ(Texts(f.edtCT),
              (QStringList{u"1"_s, u"1.5"_s, u"1"_s, u"1"_s, u"1.5"_s, u"1"_s, u"1"_s}));
    EXPECT_EQ(f.edtTotM->text(), u"40");
    EXPECT_FALSE(f.edtCT[0]->isEnabled());
    EXPECT_TRUE(f.btnCanDose->isHidden());

    f.btnDD->click();
    EXPECT_EQ(f.btnDD->text(), u"&OK");
    EXPECT_EQ(f.gbxDailyDosing->title(), u"New Daily Dosing");
    EXPECT_TRUE(f.edtCT[0]->isEnabled());
    EXPECT_FALSE(f.cboPS->isEnabled());
    EXPECT_FALSE(f.btnCanDose->isHidden());
    // Sunday two tablets: ten milligrams, the week 45.
    Type(f.edtCT[0], u"2"_s);
    EXPECT_EQ(f.edtCM[0]->text(), u"10");
    EXPECT_EQ(f.edtTotT->text(), u"9");
    EXPECT_EQ(f.edtTotM->text(), u"45");
    EXPECT_EQ(f.lblWeekChange->text(), u"+13 % vs 40 mg last visit");
    // Letters and a second separator are refused.
    Type(f.edtCM[2], u"2.5.x"_s);
    EXPECT_EQ(f.edtCM[2]->text(), u"2.5");
    EXPECT_EQ(f.edtCT[2]->text(), u"0.5");
    // OK keeps the new schedule; the caption stays.
    f.btnDD->click();
    EXPECT_EQ(f.btnDD->text(), u"Change &daily dosing");
    EXPECT_EQ(f.gbxDailyDosing->title(), u"New Daily Dosing");
    EXPECT_FALSE(f.edtCT[0]->isEnabled());
    EXPECT_EQ(f.edtTotM->text(), u"42.5");
}

TEST_F(DailyDosingTest, PartialTabletsAndExcessiveDosesWarnOncePerVisitToAField) {
    TfraDailyDosing& f = *FFrame;
    f.btnDD->click();
    TTestMessageBoxes boxes;
    boxes.Expect(
        u"Unreliable Partial Tablet"_s,
        u"Fractions of tablets other than one half are not reliable.\r\nYou may wish to reconsider."_s,
        MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    Type(f.edtCT[1], u"0.25"_s);
    boxes.Verify();
    // A half is reliable, and the same visit to the field does not warn again.
    Type(f.edtCT[1], u"0.75"_s);
    boxes.Verify();
    // Seven tablets of 5 mg is 35 mg: the milligram side warns though it has no focus.
    boxes.Expect(u"Excessive Dosage Entered"_s,
                 u"Dosage excedes daily maximum of 30 mg.\r\nYou may wish to reconsider."_s,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    Type(f.edtCT[3], u"7"_s);
    boxes.Verify();
    EXPECT_EQ(f.edtCM[3]->text(), u"35");
}

TEST_F(DailyDosingTest, CancelBringsBackTheScheduleTheVisitStartedFrom) {
    TfraDailyDosing& f = *FFrame;
    const QStringList before = Texts(f.edtCM);
    f.btnDD->click();
    Type(f.edtCM[0], u"2.5"_s);
    f.btnCanDose->click();
    EXPECT_EQ(Texts(f.edtCM), before);
    EXPECT_EQ(f.edtTotM->text(), u"40");
    EXPECT_EQ(f.gbxDailyDosing->title(), u"Current Daily Dosing");
    EXPECT_FALSE(f.edtCM[0]->isEnabled());
    EXPECT_TRUE(f.btnCanDose->isHidden());
}

TEST_F(DailyDosingTest, DayFieldsNameTheirWeekdayAndUnitForScreenReaders) {
    EXPECT_EQ(FFrame->edtCT[0]->accessibleName(), u"Sunday tablets");
    EXPECT_EQ(FFrame->edtCM[6]->accessibleName(), u"Saturday milligrams");
}

} // namespace
