// The visit entry in the real window for the long-history patient 1001: accepting an outside lab
// (today, a past date with the historical question, the future, missing fields, an older HCT),
// cancelling it, and the new-entry panel's OK, Clear/Undo and missed appointment.

#include "datetext.h"
#include "enterinfopage.h"
#include "testboxes.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace VisitEntryText;

// Opens the real window on the patient and works its widgets by object name, then checks three
// things against each other: the labels, the current page of pcInfo and the session behind them.
class VisitEntryWindowTest : public WindowTest {
protected:
    // Each test calls this before the other helpers, which look up their widgets and the session
    // through FWindow.
    TfrmPellinor& OpenPatient() {
        TfrmPellinor& w = Open(QStringLiteral("D=1001"));
        EXPECT_TRUE(w.StartupCompleted());
        w.pcMain->setCurrentWidget(w.tsInfo);
        return w;
    }
    template <typename T> T* Child(const char* name) {
        T* c = FWindow->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }
    // The object name of the page in front, which is how the tests tell where a button has led.
    QString Page() { return Child<QTabWidget>("pcInfo")->currentWidget()->objectName(); }
    // click() does nothing on a disabled button and reports no error, so a button that is disabled
    // by mistake shows up only in the checks that follow.
    void Click(const char* button) { Child<QPushButton>(button)->click(); }
    // Sets all four fields on every call, and the default empties the HCT, so nothing from an
    // earlier attempt carries over. The lab is not taken until btnINRClose is clicked.
    void FillLab(const QString& inr, const QDate& drawn, const QString& location,
                 const QString& hct = QString()) {
        Child<QLineEdit>("edtNewInr")->setText(inr);
        Child<QLineEdit>("edtNewHCT")->setText(hct);
        Child<QDateEdit>("dtpINR")->setDate(drawn);
        Child<QLineEdit>("edtLoc")->setText(location);
    }
    // The tests count their draw dates from this day, so they do not depend on the date the
    // patient's data carries.
    QDate LastInrDay() { return ReadDateText(FWindow->Session().Labs.LastInrDate); }
    QString LastInr() { return FWindow->Session().Labs.LastInrValue; }
};

// Not empty, because a lab without a location is refused with LocationRequired.
const QString kLab = QStringLiteral("NORTHFIELD LAB");

TEST_F(VisitEntryWindowTest, AnOutsideLabOfTodayBecomesTheVisitsInr) {
    TTestMessageBoxes boxes;
    OpenPatient();
    // If the recorded INR were later than today, a lab drawn today would count as a past one and
    // bring up the historical question.
    ASSERT_LE(LastInrDay(), QDate::currentDate());
    // The red panel at the end is judged against the patient's goal, so the test makes sure there
    // that one is recorded.
    const QString goal = FWindow->Session().Record.Goal;
    FillLab(QStringLiteral("9.5"), QDate::currentDate(), kLab);
    Click("btnINRClose");
    EXPECT_EQ(Text("lblINRval"), u"9.5");
    EXPECT_EQ(Text("lblINRdt"), TVisitEntry::DateText(QDate::currentDate()));
    EXPECT_EQ(Page(), u"tsNewFSEntry");
    // The new-entry panel shows it, and no local INR draw is ordered.
    EXPECT_EQ(Text("lblNEInr"), u"9.5");
    EXPECT_EQ(Text("lblNEInrDate"), TVisitEntry::DateText(QDate::currentDate()));
    EXPECT_EQ(Text("lblNENoteDate"), FWindow->Session().NoteDate);
    EXPECT_EQ(Text("lblNETwd"), Child<QLineEdit>("edtTotM")->text());
    EXPECT_FALSE(Child<QCheckBox>("ckbINROrder")->isChecked());
    EXPECT_TRUE(FWindow->Session().Entry.OutsideLabEntered);
    // 9.5 is above any goal: the panel is red with white text.
    ASSERT_FALSE(goal.isEmpty());
    EXPECT_EQ(Child<QWidget>("pnlINR")->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(Child<QLabel>("lblINRval")->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(VisitEntryWindowTest, TheFieldsThatStopAnOutsideLabWarn) {
    // Each case breaks one field and keeps the others valid: no location, no lab value, or a draw
    // date one day ahead. The box that appears can then only come from that field.
    struct Case {
        QString Inr, Location;
        int DaysFromToday;
        QString Text, Caption;
    } cases[] = {
        {QStringLiteral("2.5"), QString(), 0, LocationRequired, LocationRequiredCaption},
        {QString(), kLab, 0, LabValueNeeded, LabValueNeededCaption},
        {QStringLiteral("2.5"), kLab, 1, FutureDate, FutureDateCaption},
    };
    OpenPatient();
    // Kept from before the first attempt, as a refused lab has to leave the shown INR unchanged.
    const QString shown = Text("lblINRval");
    for (const Case& c : cases) {
        // A new set for each case, so that Verify() speaks for this case alone.
        TTestMessageBoxes boxes;
        boxes.Expect(c.Caption, c.Text, MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        // The window stays open across the cases; rewriting every field removes what the case
        // before got wrong.
        FillLab(c.Inr, QDate::currentDate().addDays(c.DaysFromToday), c.Location);
        Click("btnINRClose");
        boxes.Verify();
        EXPECT_EQ(Text("lblINRval"), shown);
        EXPECT_EQ(Page(), u"tsOLD");
        EXPECT_FALSE(FWindow->Session().Entry.OutsideLabEntered);
    }
}

TEST_F(VisitEntryWindowTest, APastInrAcceptedAsHistoricalIsNotFiledAsAVisit) {
    TTestMessageBoxes boxes;
    OpenPatient();
    // Two days before the last INR makes this a past draw whatever the recorded date is.
    const QDate drawn = LastInrDay().addDays(-2);
    FillLab(QStringLiteral("2.2"), drawn, kLab);
    Click("btnINRClose");
    // The question takes the fee basis' place; the panel keeps the later INR.
    EXPECT_TRUE(Child<QWidget>("pnlHistorical")->isVisibleTo(Child<QWidget>("tsOLD")));
    EXPECT_EQ(Text("lblHistorical"), u"Add as historical entry?");
    EXPECT_FALSE(Child<QGroupBox>("gbxFee")->isVisibleTo(Child<QWidget>("tsOLD")));
    EXPECT_EQ(Text("lblINRval"), LastInr());
    EXPECT_EQ(Page(), u"tsOLD");

    // The box opens during the click, so its answer has to be registered beforehand. It is a
    // second confirmation after btnYHx, and cancelling it still drops the historical entry.
    boxes.Expect(PastInrCaption, PastInr, MsgBox::IconInformation | MsgBox::OkCancel, MsgBox::IdOk);
    Click("btnYHx");
    boxes.Verify();
    EXPECT_TRUE(FWindow->Session().Entry.HistoricalEntry);
    EXPECT_EQ(Text("lblLastINR"), u"Old INR:");
    EXPECT_EQ(Text("lblINRval"), u"2.2");
    EXPECT_EQ(Text("lblINRdt"), TVisitEntry::DateText(drawn));
    // What sets a historical entry apart from a visit: ckbNone is ticked, gbxVOR is locked and the
    // temporary save is off.
    EXPECT_TRUE(Child<QCheckBox>("ckbNone")->isChecked());
    EXPECT_FALSE(Child<QGroupBox>("gbxVOR")->isEnabled());
    EXPECT_FALSE(FWindow->Session().Entry.TempSaveEnabled);
    // tsNewFSEntry is in front by now, so isVisible() would be false in any case.
    // isVisibleTo(tsOLD) asks whether the panel would show if its page did.
    EXPECT_FALSE(Child<QWidget>("pnlHistorical")->isVisibleTo(Child<QWidget>("tsOLD")));
    EXPECT_EQ(Page(), u"tsNewFSEntry");
    EXPECT_EQ(Text("lblNEInr"), u"2.2");
}

TEST_F(VisitEntryWindowTest, CancellingThePastInrReturnsToTheDateDrawn) {
    TTestMessageBoxes boxes;
    OpenPatient();
    FillLab(QStringLiteral("2.2"), LastInrDay().addDays(-2), kLab);
    Click("btnINRClose");
    boxes.Expect(PastInrCaption, PastInr, MsgBox::IconInformation | MsgBox::OkCancel,
                 MsgBox::IdCancel);
    Click("btnYHx");
    boxes.Verify();
    EXPECT_FALSE(FWindow->Session().Entry.HistoricalEntry);
    // Cancelling empties the INR but keeps the location, and the page stays, so the date can be
    // corrected without entering the whole lab again.
    EXPECT_EQ(Child<QLineEdit>("edtNewInr")->text(), QString());
    EXPECT_EQ(Child<QLineEdit>("edtLoc")->text(), kLab);
    EXPECT_FALSE(Child<QWidget>("pnlHistorical")->isVisibleTo(Child<QWidget>("tsOLD")));
    EXPECT_EQ(Text("lblINRval"), LastInr());
    EXPECT_EQ(Text("lblLastINR"), u"Last INR:");
    EXPECT_EQ(Page(), u"tsOLD");
}

TEST_F(VisitEntryWindowTest, NoToTheHistoricalQuestionClearsTheOutsideLab) {
    TTestMessageBoxes boxes;
    OpenPatient();
    FillLab(QStringLiteral("2.2"), LastInrDay().addDays(-2), kLab);
    // FillLab does not touch the phone, so it is filled here; otherwise the check that it is
    // cleared would pass on a field that was empty all along.
    Child<QLineEdit>("edtLPhone")->setText(QStringLiteral("555-0142"));
    Click("btnINRClose");
    boxes.Expect(CancelOutsideCaption, CancelOutside, MsgBox::IconQuestion | MsgBox::YesNo,
                 MsgBox::IdYes);
    // "No" to the panel's question asks the same thing as btnCancel does, and Yes in that box is
    // what drops the lab.
    Click("btnNHx");
    boxes.Verify();
    for (const char* field : {"edtNewInr", "edtLoc", "edtLPhone", "edtLFax"})
        EXPECT_EQ(Child<QLineEdit>(field)->text(), QString()) << field;
    EXPECT_FALSE(Child<QWidget>("pnlHistorical")->isVisibleTo(Child<QWidget>("tsOLD")));
    EXPECT_TRUE(Child<QWidget>("gbxFee")->isVisibleTo(Child<QWidget>("tsOLD")));
    EXPECT_FALSE(Child<QCheckBox>("ckbNone")->isChecked());
    EXPECT_EQ(Text("lblINRval"), LastInr());
    // Unlike cancelling the past-INR box, which stays on tsOLD, dropping the lab leaves the page.
    EXPECT_EQ(Page(), u"tsHidden");
}

TEST_F(VisitEntryWindowTest, CancelAfterAcceptingAsksAndNoKeepsTheLab) {
    TTestMessageBoxes boxes;
    OpenPatient();
    // Before anything is accepted Cancel asks nothing.
    FillLab(QStringLiteral("2.4"), QDate::currentDate(), kLab);
    Click("btnCancel");
    EXPECT_EQ(Child<QLineEdit>("edtLoc")->text(), QString());
    EXPECT_EQ(Page(), u"tsHidden");

    FillLab(QStringLiteral("2.4"), QDate::currentDate(), kLab);
    Click("btnINRClose");
    // Accepting the lab has moved on to another page, so the outside-lab page is brought back
    // before Cancel is clicked.
    Child<QTabWidget>("pcInfo")->setCurrentWidget(Child<QWidget>("tsOLD"));
    boxes.Expect(CancelOutsideCaption, CancelOutside, MsgBox::IconQuestion | MsgBox::YesNo,
                 MsgBox::IdNo);
    Click("btnCancel");
    boxes.Verify();
    EXPECT_EQ(Child<QLineEdit>("edtLoc")->text(), kLab);
    EXPECT_EQ(Page(), u"tsOLD");
    // The No above kept the lab, so the same entry serves for the Yes.
    boxes.Expect(CancelOutsideCaption, CancelOutside, MsgBox::IconQuestion | MsgBox::YesNo,
                 MsgBox::IdYes);
    Click("btnCancel");
    boxes.Verify();
    EXPECT_EQ(Child<QLineEdit>("edtLoc")->text(), QString());
    EXPECT_EQ(Page(), u"tsHidden");
}

TEST_F(VisitEntryWindowTest, AnOlderOutsideHctAsksBeforeReplacingTheRecordedOne) {
    OpenPatient();
    const QDate hctDay = ReadDateText(FWindow->Session().Labs.HctDate);
    // The draw date is derived from this day, and an invalid QDate stays invalid through addDays.
    ASSERT_TRUE(hctDay.isValid());
    const QDate drawn = hctDay.addDays(-1);
    {
        TTestMessageBoxes boxes;
        const QString recorded = Text("lblHCT");
        // An HCT alone is enough for a lab: the INR is empty, yet no LabValueNeeded box is
        // expected.
        FillLab(QString(), drawn, kLab, QStringLiteral("38.5"));
        boxes.Expect(NewerHctCaption, NewerHct, MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
        Click("btnINRClose");
        boxes.Verify();
        EXPECT_EQ(Child<QLineEdit>("edtNewHCT")->text(), QString());
        EXPECT_EQ(Text("lblHCT"), recorded);
    }
    TTestMessageBoxes boxes;
    // The No emptied edtNewHCT, so the lab has to be filled in again before the second try.
    FillLab(QString(), drawn, kLab, QStringLiteral("38.5"));
    boxes.Expect(NewerHctCaption, NewerHct, MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdYes);
    Click("btnINRClose");
    boxes.Verify();
    EXPECT_EQ(Text("lblHCT"), u"38.5");
    EXPECT_EQ(Text("lblHCTdate"), TVisitEntry::DateText(drawn));
}

TEST_F(VisitEntryWindowTest, ClearUndoAndMissedAppointmentOnBothPanels) {
    TTestMessageBoxes boxes;
    OpenPatient();
    Child<QTabWidget>("pcInfo")->setCurrentWidget(Child<QWidget>("tsNewFSEntry"));
    // Read before the button empties the labels, to compare with what Undo brings back.
    const QString inr = LastInr(), date = FWindow->Session().Labs.LastInrDate;
    EXPECT_EQ(Text("lblNEInr"), inr);
    // One button does both: the first click empties the INR on both panels and changes its caption
    // to Undo, the second restores value and date and the old caption.
    Click("btnNoINR");
    EXPECT_EQ(Child<QPushButton>("btnNoINR")->text(), u"&Undo");
    for (const char* label : {"lblINRval", "lblINRdt", "lblNEInr", "lblNEInrDate"})
        EXPECT_EQ(Text(label), QString()) << label;
    Click("btnNoINR");
    EXPECT_EQ(Child<QPushButton>("btnNoINR")->text(), u"C&lear INR");
    EXPECT_EQ(Text("lblINRval"), inr);
    EXPECT_EQ(Text("lblINRdt"), date);
    EXPECT_EQ(Text("lblNEInr"), inr);
    EXPECT_EQ(Text("lblNEInrDate"), date);

    boxes.Expect(MissedFlagCaption, MissedFlag, MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    // A missed appointment clears the INR as btnNoINR does and leaves that button at Undo.
    Click("btnMissedAppt");
    boxes.Verify();
    EXPECT_EQ(FWindow->fraEnterInfo->VisitCode(), 3);
    EXPECT_EQ(Text("lblINRval"), QString());
    EXPECT_EQ(Text("lblNEInr"), QString());
    EXPECT_EQ(Child<QPushButton>("btnNoINR")->text(), u"&Undo");
    // The cleared value is kept here, so it is not lost while the labels are empty.
    EXPECT_EQ(FWindow->Session().Entry.SavedInrValue, inr);
}

TEST_F(VisitEntryWindowTest, OkFilesNoneForEmptyCommentsAndCancelEmptiesTheNotes) {
    TTestMessageBoxes boxes;
    OpenPatient();
    // With a location left in the field, OK would lead to tsOLD as in the second half of this
    // test, not to tsHidden.
    Child<QLineEdit>("edtLoc")->clear();
    Child<QTabWidget>("pcInfo")->setCurrentWidget(Child<QWidget>("tsNewFSEntry"));
    Child<QPlainTextEdit>("memNCom")->clear();
    Click("btnClose");
    // OK replaces an empty comment with NONE; the text typed further down is kept as it is.
    EXPECT_EQ(Child<QPlainTextEdit>("memNCom")->toPlainText(), u"NONE");
    EXPECT_TRUE(FWindow->Session().Entry.EntryAccepted);
    EXPECT_EQ(Page(), u"tsHidden");

    // With a location typed and no outside lab accepted, OK leads to the outside lab.
    Child<QLineEdit>("edtLoc")->setText(kLab);
    Child<QPlainTextEdit>("memNCom")->setPlainText(QStringLiteral("doing well"));
    Click("btnClose");
    EXPECT_EQ(Child<QPlainTextEdit>("memNCom")->toPlainText(), u"doing well");
    EXPECT_EQ(Page(), u"tsOLD");
    // The outside lab accepted after OK goes to the closing page.
    FillLab(QStringLiteral("2.4"), QDate::currentDate(), kLab);
    Click("btnINRClose");
    // In a visit not yet closed with OK the same click leads to tsNewFSEntry.
    EXPECT_EQ(Page(), u"tsHidden");

    Child<QLineEdit>("edtPtNote")->setText(QStringLiteral("call Tuesday"));
    // Takes back the OK as well: besides emptying both note fields it sets EntryAccepted to false
    // again.
    Click("btnCanEnt");
    EXPECT_EQ(Child<QPlainTextEdit>("memNCom")->toPlainText(), QString());
    EXPECT_EQ(Child<QLineEdit>("edtPtNote")->text(), QString());
    EXPECT_FALSE(FWindow->Session().Entry.EntryAccepted);
}

} // namespace
