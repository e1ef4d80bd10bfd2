// The patient's standing data in the real window against a real halden-server with the demo
// clinic: "d/c from clinic" across the tabs, the discharge note from its reasons to the server,
// reminders set, filed and cleared, "&Save/Exit", and Pt Preferences applied on leaving with its
// required start date. Each test has a server of its own: these workflows change the demo data.

#include "completionwindowfixture.h"
#include "dailydosing.h"
#include "dischargereasons.h"
#include "noteeditor.h"
#include "progressnote.h"
#include "reminder.h"
#include "sessionclosing.h"
#include "storedrows.h"

#include <QToolButton>

namespace {

using namespace DischargeNoteText;

// Works the real window from clicks and typed text through to the rows in the server's database. A
// change on the preferences tab reaches the header and the exit tab, while notes, reminders and
// "&Save/Exit" end in server calls, which the tests check through the recorded calls and the
// stored rows. A message box is answered inside the click that raises it, so its expectation has
// to be scripted before that click.
class StandingDataWindowTest : public CompletionWindowTest {
protected:
    static TfraNoteEditor& Editor(TfrmPellinor& w) { return *w.fraExit->gbxDC; }
    static TfraDischargeReasons& Reasons(TfrmPellinor& w) { return *Editor(w).pnlDCTop; }
    // Runs several rounds, because handling one event can post another; it doesn't wait for time
    // to pass.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Reads the database directly, so what was filed is judged apart from what the window shows.
    // Each row holds its column texts in the order of the SELECT.
    QList<QStringList> Stored(const QString& sql) const {
        return StoredRows(FServer.DbPath(), sql);
    }
};

TEST_F(StandingDataWindowTest, DischargingChangesTheOtherTabsAndUntickingRestoresTheClinicsOrders) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraPreferences& prefs = *w.fraPreferences;
    TfraExit& exit = D.Exit(w);
    const QDate planned = exit.dtpNextApp->date();
    // Ticked by hand so that the discharge has something to clear.
    exit.ckbCBC->setChecked(true);
    prefs.ckbDC->click();
    EXPECT_EQ(prefs.edtStop->text(), TVisitEntry::DateText(Today()));
    EXPECT_TRUE(prefs.edtStop->isEnabled());
    EXPECT_FALSE(prefs.edtDur->isEnabled());
    EXPECT_FALSE(prefs.rbStand->isEnabled() || prefs.rbStand->isChecked());
    EXPECT_FALSE(prefs.rbComp->isEnabled() || prefs.rbComp->isChecked());
    EXPECT_EQ(w.pnlTop->lblComplex->text(), u"Inactive Patient"_s);
    EXPECT_TRUE(w.pnlTop->lblComplex->isVisible());
    // isHidden looks at the group's own state, whereas isVisible would also be false just because
    // its tab isn't the current one.
    EXPECT_TRUE(exit.gbxReturnForINR->isHidden());
    for (QCheckBox* order : {exit.ckbINROrder, exit.ckbCBC})
        EXPECT_FALSE(order->isChecked() || order->isEnabled()) << order->objectName().toStdString();

    // Moved while the patient is discharged, so that a restored date can be told from one that was
    // merely left alone.
    exit.dtpNextApp->setDate(planned.addDays(3));
    prefs.ckbDC->click();
    EXPECT_TRUE(prefs.edtStop->text().isEmpty());
    EXPECT_TRUE(prefs.edtDur->isEnabled());
    EXPECT_TRUE(prefs.rbStand->isChecked());
    EXPECT_FALSE(w.pnlTop->lblComplex->isVisible());
    EXPECT_FALSE(exit.gbxReturnForINR->isHidden());
    EXPECT_EQ(exit.dtpNextApp->date(), planned) << "the planned draw again";
    EXPECT_TRUE(exit.ckbINROrder->isChecked() && exit.ckbINROrder->isEnabled())
        << "Halden orders INR draws";
    // The tick made by hand doesn't come back: unticking restores the clinic's orders, not the
    // earlier state of the boxes.
    EXPECT_FALSE(exit.ckbCBC->isChecked());
    EXPECT_TRUE(exit.ckbCBC->isEnabled());

    // Northfield orders no CBC: unticking its discharged patient leaves that box disabled.
    TfrmPellinor& north = Open(u"1004"_s);
    // click() toggles, so the box must start ticked for the next click to be the unticking.
    ASSERT_TRUE(north.fraPreferences->ckbDC->isChecked());
    north.fraPreferences->ckbDC->click();
    EXPECT_TRUE(D.Exit(north).ckbINROrder->isChecked());
    EXPECT_FALSE(D.Exit(north).ckbCBC->isEnabled());
}

// Two passes through one editor: the first ends in a cancel that has to clear the reasons, and
// only the second files a note.
TEST_F(StandingDataWindowTest, TheDischargeNoteGoesFromItsReasonsToTheServer) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraExit& exit = D.Exit(w);
    TfraNoteEditor& editor = Editor(w);
    TfraDischargeReasons& reasons = Reasons(w);
    // The exit tab has to be the current one, or the visibility and focus checks below would fail
    // whatever the editor does.
    w.pcMain->setCurrentWidget(w.tsExit);
    exit.btnDCstart->click();
    EXPECT_EQ(editor.title(), GroupCaption(w.Session().Clinic->ClinicName));
    EXPECT_TRUE(reasons.isVisible());
    EXPECT_TRUE(editor.btnDCGClose->isVisible());
    EXPECT_FALSE(editor.memDCnote->isVisible());
    EXPECT_FALSE(editor.edtSigDC->isVisible());
    EXPECT_FALSE(editor.btnDCsign->isEnabled());
    EXPECT_EQ(editor.btnDC->text(), TfraNoteEditor::ViewEditCaption);
    EXPECT_FALSE(exit.pnlLettNote->isVisible());
    EXPECT_TRUE(exit.btnComp->isVisible()) << "the discharge note leaves the rest of the page";
    EXPECT_EQ(QApplication::focusWidget(), reasons.ckbPMove);

    // A blank destination keeps submitting disabled; typing one enables it.
    reasons.ckbPMove->click();
    EXPECT_FALSE(editor.btnDCsign->isEnabled());
    QTest::keyClicks(reasons.edtPMove, u"Bergen"_s);
    EXPECT_TRUE(editor.btnDCsign->isEnabled());
    // Another reason unticks it and empties its field.
    reasons.ckbPtDC->click();
    EXPECT_FALSE(reasons.ckbPMove->isChecked());
    EXPECT_TRUE(reasons.edtPMove->text().isEmpty());
    EXPECT_FALSE(reasons.ckbOther->isVisible());
    EXPECT_EQ(reasons.lblFor->text(), u"for (specify):"_s);
    EXPECT_FALSE(editor.btnDCsign->isEnabled());
    reasons.edtPDC->setText(u"Dr. Okafor"_s);
    reasons.memDC->setPlainText(u"Bleeding risk too high\nStarted apixaban"_s);
    EXPECT_TRUE(editor.btnDCsign->isEnabled());
    // One button has two roles: with the reasons showing it turns them into the note text, and
    // with the text showing it cancels.
    editor.btnDC->click();
    const QString date = TVisitEntry::DateText(reasons.dtpDC->date());
    // The line break inside the reason is kept, and the note ends with one more.
    EXPECT_EQ(editor.Text(), u"Anticoagulation discontinued on "_s + date +
                                 u" by Dr. Okafor for the following reason: \nBleeding risk too "
                                 u"high\nStarted apixaban\n"_s);
    EXPECT_EQ(editor.lblNBox->text(), Caption);
    EXPECT_FALSE(reasons.isVisible());
    EXPECT_TRUE(editor.edtSigDC->isVisible());
    EXPECT_EQ(editor.btnDC->text(), TfraNoteEditor::CancelCaption);
    // "&Cancel" drops it all.
    editor.btnDC->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(exit.pnlLettNote->isVisible());
    EXPECT_FALSE(reasons.ckbPtDC->isChecked());

    // "Other": the unchanged text may not be submitted, a written reason may.
    exit.btnDCstart->click();
    reasons.ckbOther->click();
    D.Boxes.Expect(OtherReasonCaption, OtherReason, Warning, MsgBox::IdOk);
    editor.btnDC->click();
    EXPECT_FALSE(editor.btnDCsign->isEnabled());
    editor.memDCnote->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.memDCnote, u"Moved abroad"_s);
    EXPECT_TRUE(editor.btnDCsign->isEnabled());
    EXPECT_EQ(editor.btnDCsign->text(), TfraNoteEditor::SignCaption);
    // Submitting takes two presses: this one only changes the caption, and the one after the
    // signature asks for confirmation and files the note.
    editor.btnDCsign->click();
    EXPECT_EQ(editor.btnDCsign->text(), TfraNoteEditor::SubmitCaption);
    EXPECT_EQ(QApplication::focusWidget(), exit.btnComp);
    // The keys go straight to the field, so it doesn't matter that the focus is on another button.
    QTest::keyClicks(editor.edtSigDC, u"DEMOSIG1"_s);
    D.Boxes.Expect(NoteFlowText::ConfirmDischargeCaption, NoteFlowText::ConfirmDischarge, Question,
                   MsgBox::IdYes);
    editor.btnDCsign->click();
    const QString id = w.Session().NoteId;
    // The id is put into the SQL below, where an empty one would leave the statement invalid.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(w.fraPreferences->ckbDC->isChecked()) << "the note discharges";
    EXPECT_EQ(w.pnlTop->lblComplex->text(), u"Inactive Patient"_s);
    EXPECT_FALSE(exit.btnDCstart->isEnabled());
    const QList<QStringList> lines = Stored(
        u"SELECT n.title, l.text FROM notes n JOIN note_lines l ON l.note_id = n.id WHERE n.id = "_s +
        id + u" ORDER BY l.seq"_s);
    // One row for each line of the note: the prefilled text, then the typed reason.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(0), w.Session().Clinic->DischargeNoteTitle);
    EXPECT_EQ(lines[1].value(1), u"Moved abroad"_s);
    // Nothing more in this body raises the box; it is scripted for the closing of the window,
    // which asks about the pending note.
    D.Boxes.Expect(ClosingText::FileNoteCaption, ClosingText::FileNote, Question, MsgBox::IdNo);
}

TEST_F(StandingDataWindowTest, AReminderIsRefusedForTodayClearedAndNotAnnouncedAgain) {
    TfrmPellinor& w = Open(u"1001"_s); // its reminder is due and was announced
    TfraDemographics& dem = *w.fraDemographics;
    ASSERT_EQ(w.Session().ReminderState, 1);
    dem.btnRemind->click();
    dem.dtpRemind->setDate(Today());
    D.Boxes.Expect(ReminderText::NotInFutureCaption, ReminderText::NotInFuture, Warning,
                   MsgBox::IdOk);
    dem.btnRemOK->click();
    EXPECT_TRUE(dem.pnlRemind->isVisible());
    // Tomorrow is the earliest date that passes, and the panel stayed open so that the date can be
    // corrected in place.
    dem.dtpRemind->setDate(Today().addDays(1));
    D.Boxes.Expect(ReminderText::SetCaptionBox, ReminderText::Set,
                   MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    // OK raises two boxes in a row, and No to this second one keeps the window open.
    D.Boxes.Expect(ReminderText::ExitNowCaption, ReminderText::ExitNow, Question, MsgBox::IdNo);
    dem.btnRemOK->click();
    EXPECT_FALSE(dem.pnlRemind->isVisible());
    EXPECT_EQ(dem.btnRemind->text(), ReminderText::ViewCaption);
    EXPECT_FALSE(Called().contains(u"KXPL2 REMIND"_s)) << "No leaves it to the header";

    dem.btnRemind->click();
    D.Boxes.Expect(ReminderText::ClearedCaption, ReminderText::Cleared, Warning, MsgBox::IdOk);
    dem.btnRemClear->click();
    EXPECT_EQ(w.Session().ReminderState, 0);
    EXPECT_EQ(dem.btnRemind->text(), ReminderText::SetCaption);
    EXPECT_TRUE(dem.memRemind->toPlainText().isEmpty());
    // Called directly in place of a real activation; with no box scripted, an announcement would
    // be unexpected.
    w.FormActivate(); // no reminder box

    // "&Save/Exit" files the header without the reminder: the server drops it.
    D.Boxes.Expect(PreferenceText::SaveExitCaption, PreferenceText::SaveExit, Question,
                   MsgBox::IdYes);
    w.fraPreferences->btnSExit->click();
    EXPECT_TRUE(Ended());
    // Three names are asked for and one comes back, which also proves that the other two were not
    // called.
    EXPECT_EQ(CalledOf({u"KXPL1 ADDTOP"_s, u"KXPL1 COMPTEST"_s, u"KXPL1 TERASE"_s}),
              QStringList{u"KXPL1 ADDTOP"_s})
        << "no entry, and no erase for a patient who stays";
    EXPECT_TRUE(Stored(u"SELECT 1 FROM reminders WHERE patient_id = 1001"_s).isEmpty());
}

TEST_F(StandingDataWindowTest, AReminderSetForTomorrowIsFiledWhenTheUserLeaves) {
    TfrmPellinor& w = Open(u"1003"_s);
    TfraDemographics& dem = *w.fraDemographics;
    ASSERT_EQ(dem.btnRemind->text(), ReminderText::SetCaption);
    dem.btnRemind->click();
    // The picker opens on today, a date that would be refused, so the user has to move it.
    EXPECT_EQ(dem.dtpRemind->date(), Today());
    dem.dtpRemind->setDate(Today().addDays(1));
    dem.memRemind->setPlainText(u"Recheck CBC\nAsk about the bruise"_s);
    D.Boxes.Expect(ReminderText::SetCaptionBox, ReminderText::Set,
                   MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    D.Boxes.Expect(ReminderText::ExitNowCaption, ReminderText::ExitNow, Question, MsgBox::IdYes);
    dem.btnRemOK->click();
    EXPECT_TRUE(Ended());
    // The text travels as one parameter with a caret for each line break, and the server stores
    // its two pieces as two rows.
    EXPECT_EQ(Params(u"KXPL2 REMIND"_s),
              (QStringList{u"1003"_s, TVisitEntry::DateText(Today().addDays(1)),
                           u"Recheck CBC^Ask about the bruise"_s}));
    EXPECT_EQ(Stored(u"SELECT text FROM reminder_lines WHERE patient_id = 1003 ORDER BY seq"_s),
              (QList<QStringList>{{u"Recheck CBC"_s}, {u"Ask about the bruise"_s}}));
}

TEST_F(StandingDataWindowTest, SaveExitOfADischargedPatientErasesTheFollowUp) {
    TfrmPellinor& w = Open(u"1001"_s);
    w.fraPreferences->ckbDC->click();
    // Answering No first shows that the question comes before anything is filed.
    D.Boxes.Expect(PreferenceText::SaveExitCaption, PreferenceText::SaveExit, Question,
                   MsgBox::IdNo);
    w.fraPreferences->btnSExit->click();
    EXPECT_FALSE(Ended());
    EXPECT_FALSE(Called().contains(u"KXPL1 ADDTOP"_s));
    D.Boxes.Expect(PreferenceText::SaveExitCaption, PreferenceText::SaveExit, Question,
                   MsgBox::IdYes);
    w.fraPreferences->btnSExit->click();
    EXPECT_TRUE(Ended());
    // The order counts as well: the header is filed before the follow-up is erased.
    EXPECT_EQ(CalledOf({u"KXPL1 ADDTOP"_s, u"KXPL1 TERASE"_s, u"KXPL1 COMPTEST"_s}),
              (QStringList{u"KXPL1 ADDTOP"_s, u"KXPL1 TERASE"_s}));
    // The header is one caret-separated string and section() counts from 0, so index 3 is the
    // fourth piece. A missing piece also reads as empty; the stop date found at index 5 shows that
    // the string reaches past index 3.
    const QString main = Sent(u"KXPL1 ADDTOP"_s).value(1);
    EXPECT_TRUE(main.section(u'^', 3, 3).isEmpty()) << "no next appointment";
    EXPECT_EQ(main.section(u'^', 5, 5), TVisitEntry::DateText(Today())) << "the stop date";
    EXPECT_EQ(main.section(u'^', 9, 9), u"2"_s);
}

TEST_F(StandingDataWindowTest, LeavingPreferencesAppliesThemAndTheStartDateMayNotStayEmpty) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraPreferences& prefs = *w.fraPreferences;
    w.pcMain->setCurrentWidget(w.tsUp);
    TfraDailyDosing& dosing = *D.NewEntry(w).fraDailyDosing;
    // Flipped from whatever the demo data holds, so that leaving the tab always has a change to
    // apply.
    prefs.ckbAMmeds->setChecked(!prefs.ckbAMmeds->isChecked());
    const bool ticked = prefs.ckbAMmeds->isChecked();
    w.pcMain->setCurrentWidget(w.tsInfo);
    // An unset value becomes -1, which matches neither 1 nor 0 and therefore fails.
    EXPECT_EQ(w.Session().Record.MorningMeds.value_or(-1), ticked ? 1 : 0);
    EXPECT_EQ(!dosing.lblAMmeds->isHidden(), ticked);

    w.pcMain->setCurrentWidget(w.tsUp);
    // The field needs the focus first, because the check is set off by leaving it.
    prefs.edtSDate->setFocus();
    prefs.edtSDate->clear();
    D.Boxes.Expect(PreferenceText::StartDateCaption, PreferenceText::StartDateRequired, Warning,
                   MsgBox::IdOk);
    prefs.edtODate->setFocus();
    // Posted events get their turn before the focus is looked at, which must be back in the empty
    // field.
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), prefs.edtSDate);
}

} // namespace
