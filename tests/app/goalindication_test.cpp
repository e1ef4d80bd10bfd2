// The goal and the indication of the top panel in the real main window against the demo clinic,
// driven by the keyboard: "Set Other Goal Range", the leave checks with their boxes, the key
// filters, the indication's code and the diagnosis lookup through "Other".

#include "captionedit.h"
#include "exitpage.h"
#include "frmevxlex.h"
#include "goalrange.h"
#include "kxcombobox.h"
#include "kxfn.h"
#include "lexicondialog.h"
#include "lexiconlookup.h"
#include "testboxes.h"
#include "testenv.h"
#include "toppanel.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const int kWarning = MsgBox::IconWarning | MsgBox::Ok;

class GoalIndicationTest : public WindowTest {
protected:
    // The window shown and active, as the user sees it; its first activation is done.
    TfrmPellinor& Shown(const QString& patient, TTestMessageBoxes& boxes) {
        TfrmPellinor& w = Open(patient);
        EXPECT_TRUE(w.StartupCompleted());
        ShowAsTheProgramDoes(w, boxes);
        return w;
    }
    // Queued focus moves and leave checks run.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void Key(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        Settle();
    }
    static void Type(const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        Settle();
    }
    static bool Within(const QWidget* w) {
        const QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    // The goal's list by the arrow keys, as far as "Other".
    static void ChooseOtherGoal(TfraTopPanel& top) {
        top.cbxINRGoal->setFocus();
        Settle();
        while (top.cbxINRGoal->currentIndex() < 3)
            Key(Qt::Key_Down);
    }
};

TEST_F(GoalIndicationTest, OtherGoalRangeByKeyboard) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Shown(u"D=1001"_s, boxes);
    TfraTopPanel& top = *w.pnlTop;
    EXPECT_FALSE(top.gbxINRset->isVisible());
    ChooseOtherGoal(top);
    EXPECT_TRUE(top.gbxINRset->isVisible());
    EXPECT_FALSE(top.gbxContactInfo->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), top.edtMin);
    // PELLINOR_PAGE_SHOTS=DIR: the top panel with the group open, as a picture.
    if (const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS"); !dir.isEmpty())
        top.grab().save(dir + u"/toppanel-othergoal@"_s +
                        QString::number(qRound(top.devicePixelRatioF() * 100)) + u".png"_s);

    // Nothing typed: OK refuses.
    boxes.Expect(u"Incomplete Record"_s, u"Please complete all fields"_s, kWarning, MsgBox::IdOk);
    top.btnNGOK->click();
    Settle();
    boxes.Verify();
    EXPECT_TRUE(top.gbxINRset->isVisible());

    // Only digits and the separator reach the limits; the minimum above the maximum swaps.
    top.edtMin->setFocus();
    Type(u"3a-.0"_s);
    EXPECT_EQ(top.edtMin->text(), u"3.0"_s);
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), top.edtMax);
    Type(u"2.0"_s);
    Key(Qt::Key_Backspace);
    Type(u"0"_s);
    while (QApplication::focusWidget() != top.btnNGOK)
        Key(Qt::Key_Tab);
    Key(Qt::Key_Space);
    EXPECT_EQ(top.edtMin->text(), u"2.0"_s);
    EXPECT_EQ(top.edtMax->text(), u"3.0"_s);
    EXPECT_FALSE(top.gbxINRset->isVisible());
    EXPECT_TRUE(top.gbxContactInfo->isVisible());
    EXPECT_EQ(top.cbxINRGoal->currentText(), u"2.0-3.0"_s);
    EXPECT_TRUE(Within(top.cbxINRGoal));
    // The one path of every goal: the record, the chart's title and the stale percent.
    EXPECT_EQ(w.Session().Record.Goal, u"2.0-3.0"_s);
    EXPECT_EQ(w.Session().Record.ChartTitle(), u"INR  (Goal: 2.0-3.0)"_s);
    EXPECT_FALSE(w.findChild<QLabel*>(u"lblPCgoal"_s)->isEnabled());
}

TEST_F(GoalIndicationTest, LeavingTheOtherRangeOrTheGoalAtOther) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Shown(u"D=1001"_s, boxes);
    TfraTopPanel& top = *w.pnlTop;
    ChooseOtherGoal(top);
    ASSERT_EQ(QApplication::focusWidget(), top.edtMin);
    // Tabbing past the group's last button comes back to the minimum.
    while (QApplication::focusWidget() != top.btnNGClose)
        Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), top.edtMin);
    while (QApplication::focusWidget() != top.btnNGClose)
        Key(Qt::Key_Tab);
    Key(Qt::Key_Space);
    EXPECT_FALSE(top.gbxINRset->isVisible());
    EXPECT_TRUE(top.gbxContactInfo->isVisible());
    EXPECT_EQ(top.cbxINRGoal->currentText(), u"Other"_s);
    ASSERT_TRUE(Within(top.cbxINRGoal));
    // The goal left at "Other".
    boxes.Expect(u"INR Goal Range Required"_s,
                 u"No specific INR Goal Range entered.\r\nPlease specify a valid range..."_s,
                 kWarning, MsgBox::IdOk);
    Key(Qt::Key_Tab);
    boxes.Verify();
    EXPECT_TRUE(Within(top.cbxINRGoal));
    // A range from the list closes the matter and colours the last-INR panel by it.
    Key(Qt::Key_Up);
    EXPECT_EQ(top.cbxINRGoal->currentText(), u"2.5-3.5"_s);
    const TInrPanelColour expected = InrPanelColour(top.lblINRval->text(), u"2.5-3.5"_s);
    ASSERT_NE(expected, TInrPanelColour::Unchanged);
    EXPECT_EQ(top.pnlINR->palette().color(QPalette::Window),
              expected == TInrPanelColour::InGoal ? QColor(0xC0, 0xDC, 0xC0) : QColor(Qt::red));
    Key(Qt::Key_Tab);
    EXPECT_FALSE(Within(top.cbxINRGoal));
}

TEST_F(GoalIndicationTest, TheGoalTakesOnlyRangeKeys) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Shown(u"D=1001"_s, boxes);
    TfraTopPanel& top = *w.pnlTop;
    top.cbxINRGoal->setFocus();
    Settle();
    top.cbxINRGoal->lineEdit()->selectAll();
    Type(u"x2.2 -3,3z"_s);
    EXPECT_EQ(top.cbxINRGoal->currentText(), u"2.2-33"_s);
    EXPECT_EQ(top.cbxINRGoal->count(), 4);
}

TEST_F(GoalIndicationTest, ANewPatientMustChooseGoalAndIndication) {
    TTestMessageBoxes boxes;
    ExpectNewPatientQuestion(boxes, MsgBox::IdYes);
    TfrmPellinor& w = Shown(u"D=1002"_s, boxes);
    TfraTopPanel& top = *w.pnlTop;
    ASSERT_TRUE(top.cbxIndic->Text().isEmpty());
    ASSERT_TRUE(top.cbxINRGoal->currentText().isEmpty());
    top.cbxIndic->Edit()->setFocus();
    Settle();
    const QString coding = w.Session().Clinic->CodingSystem();
    boxes.Expect(u"Indication Required"_s,
                 u"Indication is required for New Patients.\r\nPlease choose a valid "_s + coding +
                     u" indication..."_s,
                 kWarning, MsgBox::IdOk);
    Key(Qt::Key_Tab);
    boxes.Verify();
    EXPECT_TRUE(Within(top.cbxIndic));
    // Straight to the other required field: one box, and the goal is not left by the way back.
    boxes.Expect(u"Indication Required"_s,
                 u"Indication is required for New Patients.\r\nPlease choose a valid "_s + coding +
                     u" indication..."_s,
                 kWarning, MsgBox::IdOk);
    top.cbxINRGoal->setFocus();
    Settle();
    boxes.Verify();
    EXPECT_TRUE(Within(top.cbxIndic));
    EXPECT_EQ(boxes.Shown().size(), 3); // the new patient's question and the two warnings

    // With an indication chosen the goal is next; it warns on its own, once.
    Type(u"D"_s);
    EXPECT_EQ(top.cbxIndic->Text(), u"DVT"_s);
    top.cbxINRGoal->setFocus();
    Settle();
    boxes.Expect(
        u"INR Goal Range Required"_s,
        u"INR Goal Range is required for New Patients.\r\nPlease choose a valid range..."_s,
        kWarning, MsgBox::IdOk);
    Key(Qt::Key_Tab);
    boxes.Verify();
    EXPECT_TRUE(Within(top.cbxINRGoal));
}

// The lookup is scripted: it records what it was asked and gives the next answer.
class TScriptedLookup {
public:
    explicit TScriptedLookup(QStringList answers)
        : FAnswers(std::move(answers)) {
        FPrevious = SetLexiconDialog([this](int app, bool icd10, double date) {
            Asked << QStringLiteral("%1 %2 %3").arg(app).arg(icd10).arg(date, 0, 'f', 4);
            return FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
        });
    }
    ~TScriptedLookup() { SetLexiconDialog(FPrevious); }
    QStringList Asked;

private:
    QStringList FAnswers;
    TLexiconDialog FPrevious;
};

TEST_F(GoalIndicationTest, IndicationShowsItsCodeAndOtherAsksTheLookup) {
    TTestMessageBoxes boxes;
    TScriptedLookup lookup({u"I74.2^Embolism of arm artery^5120^ICD-10-CM"_s, QString()});
    TfrmPellinor& w = Shown(u"D=1001"_s, boxes);
    TfraTopPanel& top = *w.pnlTop;
    TKXComboBox& indic = *top.cbxIndic;
    QLineEdit& code = *w.fraExit->edtICD9;
    const TPatientSession& s = w.Session();
    ASSERT_TRUE(w.fraExit->EncounterDataEnabled());
    indic.Edit()->setFocus();
    Settle();
    EXPECT_TRUE(indic.ListItemsOnly());

    // A listed indication shows its code.
    indic.Edit()->selectAll();
    Type(u"DVT"_s);
    EXPECT_EQ(indic.Text(), u"DVT"_s);
    EXPECT_EQ(code.text(), u"I82.409"_s);
    EXPECT_TRUE(lookup.Asked.isEmpty());

    // "Other": the lookup's diagnosis joins the items in order, "Other" stays last.
    const QStringList before = indic.Items().ToStringList();
    indic.Edit()->selectAll();
    Type(u"O"_s); // completes to "Other", the only item with an "O"
    ASSERT_EQ(lookup.Asked.size(), 1);
    EXPECT_EQ(lookup.Asked[0], QStringLiteral("12 %1 %2")
                                   .arg(s.Clinic->FICD10Active)
                                   .arg(ServerDateNumber(s.EncounterDateTime), 0, 'f', 4));
    const QStringList after = indic.Items().ToStringList();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.last(), before.last());
    EXPECT_EQ(after[indic.ItemIndex()], u"Embolism of arm artery^I74.2"_s);
    EXPECT_EQ(indic.Text(), u"Embolism of arm artery"_s);
    EXPECT_EQ(code.text(), u"I74.2"_s);
    for (qsizetype i = 1; i + 1 < after.size(); ++i)
        EXPECT_LE(after[i - 1].compare(after[i], Qt::CaseInsensitive), 0) << i;
    EXPECT_FALSE(indic.DroppedDown());

    // Nothing chosen in the lookup: no code, "Other" stays, and leaving it warns.
    indic.Edit()->selectAll();
    Type(u"O"_s);
    EXPECT_EQ(lookup.Asked.size(), 2);
    EXPECT_EQ(indic.Text(), u"Other"_s);
    EXPECT_TRUE(code.text().isEmpty());
    EXPECT_EQ(indic.Items().ToStringList(), after);
    boxes.Expect(u"Indication Required"_s,
                 u"No specific indication entered.\r\nPlease choose a valid "_s +
                     s.Clinic->CodingSystem() + u" indication..."_s,
                 kWarning, MsgBox::IdOk);
    Key(Qt::Key_Tab);
    boxes.Verify();
    EXPECT_TRUE(Within(top.cbxIndic));
}

TEST_F(GoalIndicationTest, OtherLooksTheDiagnosisUpInTheServersLexicon) {
    TTestMessageBoxes boxes;
    const TLexiconDialog previous = SetLexiconDialog(RunLexiconDialog);
    TfrmPellinor& w = Shown(u"D=1001"_s, boxes);
    TKXComboBox& indic = *w.pnlTop->cbxIndic;
    indic.Edit()->setFocus();
    Settle();
    // The user searches for the term by its whole name, which selects it, and accepts it.
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* lookup = qobject_cast<TfrmEVXLex*>(QApplication::activeModalWidget());
        if (!lookup) return;
        looked = true;
        EXPECT_EQ(lookup->windowTitle(), u"Lookup Diagnosis"_s);
        lookup->txtSearch->setFocus();
        QTest::keyClicks(lookup->txtSearch, u"paroxysmal atrial fibrillation"_s);
        QTest::keyClick(lookup->txtSearch, Qt::Key_Return);
        EXPECT_TRUE(lookup->cmdOK->isEnabled());
        QTest::mouseClick(lookup->cmdOK, Qt::LeftButton);
    });
    indic.Edit()->selectAll();
    Type(u"O"_s);
    SetLexiconDialog(previous);
    ASSERT_TRUE(looked);
    EXPECT_EQ(indic.Text(), u"Paroxysmal atrial fibrillation"_s);
    EXPECT_EQ(w.fraExit->edtICD9->text(), u"I48.0"_s);
    EXPECT_FALSE(w.pnlTop->lblUsualGoal->isVisible()) << "atrial fibrillation at 2.0-3.0";
}

// The clinic's usual goals as the demo seeds them, by indication; the others have none.
const std::map<QString, QString> kUsualGoals{
    {u"A Fib"_s, u"2.0-3.0"_s},      {u"A Flutter"_s, u"2.0-3.0"_s},
    {u"DVT"_s, u"2.0-3.0"_s},        {u"Hypercoag state"_s, u"2.0-3.0"_s},
    {u"PE"_s, u"2.0-3.0"_s},         {u"Valve-tissue"_s, u"2.0-3.0"_s},
    {u"Valve-Mech"_s, u"2.5-3.5"_s},
};

QString NoteFor(const QString& usualGoal) {
    return u"Usual goal for this indication: "_s + QString(usualGoal).replace(u'-', u'\u2013');
}

TEST_F(GoalIndicationTest, TheUsualGoalIsNotedForEveryOtherGoalAndOnlyThen) {
    TTestMessageBoxes boxes;
    TScriptedLookup lookup({u"I48.0^Paroxysmal atrial fibrillation^5001^ICD-10-CM"_s});
    TfrmPellinor& w = Shown(u"D=1001"_s, boxes);
    TfraTopPanel& top = *w.pnlTop;
    TKXComboBox& indic = *top.cbxIndic;
    EXPECT_FALSE(top.lblUsualGoal->isVisible()) << "A Fib at 2.0-3.0";
    indic.Edit()->setFocus();
    Settle();
    QStringList listed;
    for (const QString& item : indic.Items().ToStringList()) {
        const QString name = item.section(u'^', 0, 0);
        if (name == u"Other"_s) continue;
        listed << name;
        indic.Edit()->selectAll();
        Type(name);
        ASSERT_EQ(indic.Text(), name);
        const auto usual = kUsualGoals.find(name);
        for (const QString& goal : {u"1.5-2.5"_s, u"2.0-3.0"_s, u"2.5-3.5"_s, u"2-3"_s}) {
            top.cbxINRGoal->setCurrentText(goal);
            const bool flagged = usual != kUsualGoals.end() &&
                                 ReadGoalRange(goal).Low != ReadGoalRange(usual->second).Low;
            EXPECT_EQ(top.lblUsualGoal->isVisible(), flagged)
                << name.toStdString() << " " << goal.toStdString();
            if (flagged) {
                EXPECT_EQ(top.lblUsualGoal->text(), NoteFor(usual->second));
            }
        }
    }
    for (const auto& [name, goal] : kUsualGoals)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
    // A diagnosis from the lookup is noted by its code like a listed one.
    top.cbxINRGoal->setCurrentText(u"2.5-3.5"_s);
    indic.Edit()->selectAll();
    Type(u"O"_s);
    ASSERT_EQ(w.fraExit->edtICD9->text(), u"I48.0"_s);
    EXPECT_TRUE(top.lblUsualGoal->isVisible());
    EXPECT_EQ(top.lblUsualGoal->text(), NoteFor(u"2.0-3.0"_s));
}

TEST_F(GoalIndicationTest, TheDemoPatientsGoalsAreNotedWhereTheyDiffer) {
    for (const auto& [patient, note] : std::initializer_list<std::pair<QString, QString>>{
             {u"D=1001"_s, QString()},                // A Fib at 2.0-3.0
             {u"D=1003"_s, QString()},                // mechanical valve at 2.5-3.5
             {u"D=1005"_s, NoteFor(u"2.0-3.0"_s)}}) { // PE at 2.5-3.5
        TTestMessageBoxes boxes;
        if (patient == u"D=1005"_s)
            boxes.ExpectContaining(u"Bad Address Indicator"_s, QString(),
                                   MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        TfrmPellinor& w = Shown(patient, boxes);
        EXPECT_EQ(w.pnlTop->lblUsualGoal->isVisible(), !note.isEmpty()) << patient.toStdString();
        EXPECT_EQ(w.pnlTop->lblUsualGoal->text(), note) << patient.toStdString();
        FWindow.reset();
    }
}

TEST_F(GoalIndicationTest, ClickingTheGoalOrTheIndicationEndsStayOnTop) {
    for (const char* name : {"cbxINRGoal", "cbxIndic"}) {
        TTestMessageBoxes boxes;
        TfrmPellinor& w = Open(u"D=1001"_s);
        ASSERT_TRUE(w.StartupCompleted());
        ASSERT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << name;
        QWidget* choice = w.pnlTop->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(choice, nullptr);
        QWidget* target = name == std::string("cbxIndic") ? w.pnlTop->cbxIndic->Edit() : choice;
        QTest::mousePress(target, Qt::LeftButton);
        EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << name;
        FWindow.reset();
    }
}

} // namespace
