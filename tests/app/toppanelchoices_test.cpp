// Changing the top panel's choices in the real main window against the demo clinic: another
// clinic's configuration and the encounter date-time are loaded and shown, a new patient's
// schedule follows the clinic's strength, a clinic without a configuration ends the run, and a
// new goal range retitles the chart and recomputes its figures.

#include "exitpage.h"
#include "journalcalls.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "store.h"
#include "testboxes.h"
#include "testenv.h"
#include "toppanel.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

const QString kNorthfield = u"NORTHFIELD CBOC ANTICOAG"_s;
const QString kNorthfieldKey = u"613;NORTHFIELD ANTICOAG"_s;

class TopPanelChoicesTest : public WindowTest {
protected:
    // Picks the clinic named `name` in the top panel as the user does from its list.
    void Choose(TfrmPellinor& w, const QString& name) {
        TKXComboBox* site = w.pnlTop->cbxSite;
        const int i = site->SelectByID(name);
        ASSERT_GE(i, 0) << name.toStdString();
        w.pnlTop->cbxSiteSelect();
    }
    QStringList CallsSince(qsizetype first) const {
        QStringList names;
        const QList<TJournalCall> calls = OurCalls();
        for (qsizetype i = first; i < calls.size(); ++i)
            names << calls[i].Procedure + u'(' + calls[i].Params.join(u',') + u')';
        return names;
    }
    template <typename T> T* Child(TfrmPellinor& w, const char* name) {
        T* c = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(TopPanelChoicesTest, LoadsAndShowsTheNewClinic) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    TPatientSession& s = w.Session();
    const QString encounter = s.EncounterDateTime;
    const QString indication = w.pnlTop->cbxIndic->Text();
    ASSERT_TRUE(w.pnlTop->lblAutoPrimIndic->isVisibleTo(&w));
    ASSERT_TRUE(Child<QCheckBox>(w, "ckbCBC")->isEnabled());
    const qsizetype before = OurCalls().size();

    Choose(w, kNorthfield);
    EXPECT_EQ(CallsSince(before),
              (QStringList{u"KXPLSET GET("_s + kNorthfieldKey + u',' + encounter + u')',
                           u"KXPLSET INDICS("_s + encounter + u')',
                           u"KXPLSET USUALGOAL("_s + kNorthfieldKey + u')',
                           u"KXPL APPTMTCH(1001,"_s + kNorthfieldKey + u')'}));
    EXPECT_EQ(s.ClinicId, kNorthfieldKey);
    EXPECT_TRUE(s.ClinicChanged());
    ASSERT_TRUE(s.Clinic);
    EXPECT_EQ(s.Clinic->ClinicName, kNorthfield);
    EXPECT_FALSE(s.EncounterDateTime.isEmpty());
    // Northfield files no automatic indication, orders no CBC and gives no appointment times.
    EXPECT_FALSE(w.pnlTop->lblAutoPrimIndic->isVisibleTo(&w));
    EXPECT_EQ(w.pnlTop->lblIndication->text(), u"Primary Indication:"_s);
    EXPECT_TRUE(s.Indications.IndexOfName(u"Long term anticoagulant use"_s) >= 0);
    EXPECT_EQ(w.pnlTop->cbxIndic->Text(), indication);
    EXPECT_FALSE(Child<QCheckBox>(w, "ckbCBC")->isEnabled());
    EXPECT_FALSE(Child<QTimeEdit>(w, "dtpAppTime")->isVisibleTo(&w));
    EXPECT_EQ(w.pnlTop->cbxSite->Text(), kNorthfield);

    // The clinic in force again: nothing is asked.
    const qsizetype after = OurCalls().size();
    Choose(w, kNorthfield);
    EXPECT_EQ(CallsSince(after), QStringList());
}

TEST_F(TopPanelChoicesTest, NewPatientsScheduleFollowsTheClinicsStrength) {
    TTestMessageBoxes boxes;
    ExpectNewPatientQuestion(boxes, MsgBox::IdYes);
    TfrmPellinor& w = Open(u"D=1002"_s);
    ASSERT_TRUE(w.StartupCompleted());
    auto* strength = w.findChild<TKXComboBox*>(u"cboPS"_s);
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->Text(), u"5"_s);

    Choose(w, kNorthfield);
    // The milligrams stay; the tablets follow the 2.5 mg default.
    EXPECT_EQ(strength->Text(), u"2.5"_s);
    EXPECT_EQ(Child<QLineEdit>(w, "edtCMSun")->text(), u"5"_s);
    EXPECT_EQ(Child<QLineEdit>(w, "edtCTSun")->text(), u"2"_s);
    EXPECT_EQ(Child<QLineEdit>(w, "edtTotT")->text(), u"14"_s);
}

TEST_F(TopPanelChoicesTest, AClinicWithoutConfigurationEndsTheRunAndUnlocks) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    // Someone empties Northfield's letter heading after the clinic list was read.
    auto store = TStore::Open(FServer->DbPath());
    ASSERT_TRUE(store);
    const auto row = store->QueryOne("SELECT letter_heading FROM clinics WHERE clinic_key = ?",
                                     {kNorthfieldKey});
    ASSERT_TRUE(row);
    const QVariant heading = row->at(0);
    store->Exec("UPDATE clinics SET letter_heading = '' WHERE clinic_key = ?", {kNorthfieldKey});
    boxes.Expect(u"Configuration Required"_s,
                 u"Pellinor Parameters must be set prior to using this program."_s,
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    bool terminated = false;
    SetTerminationHandler([&] { terminated = true; });
    Choose(w, kNorthfield);
    SetTerminationHandler({});
    store->Exec("UPDATE clinics SET letter_heading = ? WHERE clinic_key = ?",
                {heading, kNorthfieldKey});
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 UNLOCK"_s);
}

// The goal choice of the top panel drives the chart's title and the goal figures.
TEST_F(TopPanelChoicesTest, ChangingTheGoalRetitlesTheChartAndRecomputesTheFigures) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    auto* inRange = Child<QLabel>(w, "lblTTRin");
    auto* percent = Child<QLabel>(w, "lblPCgoal");
    const QString before = inRange->text();
    EXPECT_TRUE(percent->isEnabled());
    w.pnlTop->cbxINRGoal->setCurrentText(u"2.5-3.5"_s);
    EXPECT_EQ(w.Session().Record.ChartTitle(), u"INR  (Goal: 2.5-3.5)"_s);
    EXPECT_EQ(w.Session().Record.Goal, u"2.5-3.5"_s); // what the write-back files
    EXPECT_NE(inRange->text(), before);
    EXPECT_FALSE(percent->isEnabled());
}

// Without a clinic chosen the other pages stay shut: the warning, and back to Demographics.
TEST_F(TopPanelChoicesTest, LeavingDemographicsWithoutAClinicWarnsAndStays) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    w.pnlTop->cbxSite->SetItemIndex(-1);
    boxes.Expect(u"Clinic Required"_s, u"Must have a Clinic selected to proceed."_s,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    w.pcMain->setCurrentWidget(w.tsFlow);
    boxes.Verify();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsDem);
}

} // namespace
