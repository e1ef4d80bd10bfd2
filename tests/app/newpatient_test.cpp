// The new-patient form in the real main window: demo patient 1002 is not yet in the clinic's
// database; answering Yes opens the window with the required fields marked, the instructions
// panel in front of the chart and its figures, and neither a record read nor a lock.

#include "demographicspage.h"
#include "inrchartframe.h"
#include "kxcombobox.h"
#include "newpatientform.h"
#include "testboxes.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A miss is recorded with EXPECT, since GoogleTest's ASSERT macros cannot be used in a function
// that returns a value. The null still goes back to the caller, so a test that has to survive a
// miss must check the pointer before using it.
template <typename T> T* Child(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A null field counts as not yellow, so a misspelt or absent name fails the caller's expectation
// with that name instead of crashing.
bool Yellow(QWidget* field) {
    if (!field) return false;
    // The combo box is asked for its own colour and its palette is not consulted. Any other widget
    // must be yellow in both palette roles, so a field coloured only in Base or only in Button
    // does not pass.
    if (auto* combo = qobject_cast<TKXComboBox*>(field))
        return combo->Color() == QColor(Qt::yellow);
    return field->palette().color(QPalette::Base) == QColor(Qt::yellow) &&
           field->palette().color(QPalette::Button) == QColor(Qt::yellow);
}

class NewPatientTest : public WindowTest {
protected:
    // The Yes answer is queued before Open() because the question comes up while the window is
    // still being opened. Verify() follows at once, which ties the question to the opening and not
    // to anything a test does later.
    TfrmPellinor& OpenNewPatient() {
        ExpectNewPatientQuestion(FBoxes, MsgBox::IdYes);
        TfrmPellinor& w = Open(u"D=1002"_s);
        FBoxes.Verify();
        return w;
    }
    TTestMessageBoxes FBoxes;
};

TEST_F(NewPatientTest, RequiredFieldsAreYellowWithTheirMark) {
    TfrmPellinor& w = OpenNewPatient();
    ASSERT_TRUE(w.StartupCompleted());
    EXPECT_TRUE(w.Session().NewPatient);
    EXPECT_EQ(w.FCreateProgress(), 99);
    // The names belong to edits, combo boxes and radio buttons alike, so they are looked up as
    // plain QWidget and Yellow() sorts out the kind.
    for (const char* name : {"cbxIndic", "cbxINRGoal", "cbxSite", "edtODate", "edtDur", "rbStand",
                             "rbComp", "cboPS", "dtpNextApp", "edtSigDC"})
        EXPECT_TRUE(Yellow(w.findChild<QWidget*>(QLatin1String(name)))) << name;
    for (const char* name :
         {"lblIndication", "lblINRGoal", "lblSiteName", "lblODate", "lblDur", "lblPS", "lblSig"}) {
        auto* label = Child<QLabel>(w, name);
        // Fatal, because the label is dereferenced on the next line.
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().startsWith(u"* ")) << name << ' ' << label->text().toStdString();
        // Together with the check before it, this demands exactly one mark: a second marking pass
        // would give "* * " and fail here.
        EXPECT_FALSE(label->text().startsWith(u"* * ")) << name;
    }
    // Group boxes have no separate label, so the mark goes into their title.
    EXPECT_EQ(Child<QGroupBox>(w, "gbxComplexity")->title(), u"* Level of Complexity");
    EXPECT_TRUE(Child<QGroupBox>(w, "gbxReturnForINR")->title().startsWith(u"* "));
    // Both complexity buttons are yellow, yet one is already chosen: the colour says that the
    // choice should be looked at, not that it is empty.
    EXPECT_TRUE(Child<QRadioButton>(w, "rbStand")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(w, "rbComp")->isChecked());
    EXPECT_FALSE(Child<QPushButton>(w, "btnSExit")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(w, "btnSExit")->text(), u"&Save/Exit");
    // The visit starts from the suggested schedule without the weekly total.
    EXPECT_FALSE(Child<QCheckBox>(w, "ckbTWD")->isChecked());
    EXPECT_EQ(Child<QGroupBox>(w, "gbxDailyDosing")->title(), NewPatientForm::ScheduleCaption);
    // Neither the record nor the lock was asked for.
    const QStringList calls = OurProcedures();
    // QStringList::contains compares whole elements, so each of these three checks is for the
    // exact procedure name, not for a part of it.
    EXPECT_FALSE(calls.contains(u"KXPL1 ACDATA"_s));
    EXPECT_FALSE(calls.contains(u"KXPL1 LOCK"_s));
    EXPECT_FALSE(calls.contains(u"KXPL1 FLOWTT"_s));
}

TEST_F(NewPatientTest, TheInstructionsStandInFrontOfTheChartUntilClosed) {
    TfrmPellinor& w = OpenNewPatient();
    ASSERT_TRUE(w.StartupCompleted());
    // Needed for the checks below: isVisible() is true only when the widget and all its ancestors
    // are shown, so before show() each of them would read false.
    w.show();
    // The panel lies on this tab, and widgets on a tab that is not current are not visible either.
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsDem);
    TfraDemographics& dem = *w.fraDemographics;
    ASSERT_TRUE(dem.pnlNewPt->isVisible());
    EXPECT_EQ(dem.lblNewPt->text(), u"New Patient Entry Instructions");
    EXPECT_TRUE(dem.memNewPt->isReadOnly());
    const QStringList expected{
        QString(),
        u"Items in Yellow & tagged with an asterisk (*) on each tab should be addressed."_s,
        QString(),
        u"Go to the Pt Preferences tab to enter background information and Special "_s,
        u"Instructions/Risks."_s,
        QString(),
        u"To enter flow sheet data for this visit, complete the fields in the Enter "_s,
        u"Information tab, including the warfarin pill strength/daily dosing.  Then proceed "_s,
        u"to Exit tab to finish the visit."_s,
        QString(),
        u"Exit by choosing either 'Temp Save'  or 'Complete Visit'.  Temp Save will allow for "_s,
        u"the information to be completed/changed at a later time; Complete Visits are "_s,
        u"finished flowsheet entries."_s,
        QString(),
        u"From the EXIT tab you can print letters, order labs, and complete EVX data.  "_s,
        u"Note that lab orders must then be signed in Tollan."_s,
    };
    // split() keeps empty parts, so each blank line of the text has to match a QString() entry,
    // and trailing spaces count as well.
    EXPECT_EQ(dem.memNewPt->toPlainText().split(u'\n'), expected);

    // These are the items that the instructions panel displaces; the same list is checked after
    // each change of state below.
    const QList<QWidget*> five{Child<QWidget>(w, "btnRemind"), w.fraInrChart,
                               Child<QWidget>(w, "gbxHCT"), Child<QWidget>(w, "gbxPCgoal"),
                               Child<QWidget>(w, "gbxShowRate")};
    for (QWidget* item : five)
        EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();

    // The flip is its own inverse.
    dem.ToggleDemVisible();
    for (QWidget* item : five)
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
    // Hides the five again, so that the click on the close button starts from the state in which
    // the user finds the page.
    dem.ToggleDemVisible();
    for (QWidget* item : five)
        EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();

    QTest::mouseClick(dem.btnCloseInstr, Qt::LeftButton);
    EXPECT_FALSE(dem.pnlNewPt->isVisible());
    for (QWidget* item : five)
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
    // The window's own focusWidget() is asked, which does not depend on the window being the
    // active one on the desktop.
    QWidget* focus = w.focusWidget();
    // The focus may rest on the frame or on a widget inside it, so both are accepted; the null
    // test comes first to keep the rest from using a missing widget.
    EXPECT_TRUE(focus && (focus == w.fraInrChart || w.fraInrChart->isAncestorOf(focus)));
}

TEST_F(NewPatientTest, ClosingANewPatientSendsNoUnlock) {
    TfrmPellinor& w = OpenNewPatient();
    ASSERT_TRUE(w.StartupCompleted());
    // Taken after the opening, so the comparison below covers just the calls made by closing.
    const qsizetype before = OurProcedures().size();
    w.close();
    const QStringList calls = OurProcedures();
    // An equal count means that closing added no call at all to this list; the next check covers
    // the opening too, as it looks through the whole list.
    EXPECT_EQ(calls.size(), before);
    EXPECT_FALSE(calls.contains(u"KXPL1 UNLOCK"_s));
}

} // namespace
