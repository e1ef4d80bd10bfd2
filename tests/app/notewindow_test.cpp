// The progress note in the real window against a real halden-server with the demo clinic: an
// interim note that follows the entry until edited, submitted and signed at completion; the
// signature code's checks; a co-signer chosen or cancelled; the closing's question; the new
// patient's intake note resolving one of two pending consults. Each test has a server of its
// own: notes change the demo data.

#include "completionwindowfixture.h"
#include "frmcosign.h"
#include "kxfn.h"
#include "letterspanel.h"
#include "noteeditor.h"
#include "progressnote.h"
#include "reportsystem.h"
#include "sessionclosing.h"
#include "storedrows.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTextCursor>

namespace {

using namespace NoteFlowText;

// The helpers look at a note from three sides: the editor in the window, the rows in the server's
// database file and the traces of calls. A test can thus tell what was really stored from what the
// window merely shows.
class NoteWindowTest : public CompletionWindowTest {
protected:
    // The editor belongs to the Exit page and is handed out by reference, so it may be used only
    // while that window exists.
    static TfraNoteEditor& Editor(TfrmPellinor& w) { return *w.fraExit->gbxDC; }
    // The Exit page brought forward, as the user's click on its tab does.
    static void ShowExit(TfrmPellinor& w) {
        // QTabWidget signals a change only when the current page really changes. Going to another
        // tab first makes the second call count even if Exit is already in front, which the tests
        // rely on to have the open note brought up to date.
        w.pcMain->setCurrentWidget(w.tsDem);
        w.pcMain->setCurrentWidget(w.tsExit);
    }
    // Only types the code; submitting is left to the test, which may click the button or press
    // Enter. The keys are added to whatever the edit already holds.
    static void Sign(TfrmPellinor& w, const QString& code) {
        Editor(w).edtSigDC->setFocus();
        QTest::keyClicks(Editor(w).edtSigDC, code);
    }
    // The stored note of the window's session: status, title, location, co-signer.
    QStringList StoredNote(const QString& id) const {
        // The id passes through a number, so nothing but digits reaches the SQL. When no row
        // matches, value(0) gives an empty list, which is how the tests recognise a deleted note.
        // COALESCE makes a missing co-signer an empty string.
        return StoredRows(FServer.DbPath(),
                          u"SELECT status, title, location, COALESCE(cosigner, '') FROM notes "
                          u"WHERE id = "_s +
                              QString::number(id.toLongLong()))
            .value(0);
    }
    QStringList StoredLines(const QString& id) const {
        QStringList lines;
        // The order by seq is essential, because SQL promises no row order without it and the
        // callers compare the list line by line.
        for (const QStringList& row : StoredRows(
                 FServer.DbPath(), u"SELECT text FROM note_lines WHERE note_id = "_s +
                                       QString::number(id.toLongLong()) + u" ORDER BY seq"_s))
            lines << row.value(0);
        return lines;
    }
    // The program's own call history.
    static bool HistoryHolds(const QString& text) {
        for (int i = 0; i < CallHistoryCount(); ++i) {
            QStringList entry;
            CopyCallHistoryEntry(i, entry);
            // The parts of an entry are joined before the search, so the text is found wherever in
            // the entry it stands, be it the procedure's name or a parameter.
            if (entry.join(u'\n').contains(text)) return true;
        }
        return false;
    }
    // Searches the raw bytes of the server's journal, with the text in UTF-8. A journal that
    // cannot be opened counts as not holding the text.
    bool JournalHolds(const QString& text) const {
        QFile journal(FServer.JournalPath());
        return journal.open(QIODevice::ReadOnly) && journal.readAll().contains(text.toUtf8());
    }
    // The new patient 1002 with everything the intake note needs; the note opens by itself once
    // the indication and the visit type are known, and is submitted.
    TfrmPellinor& OpenNewPatientWithIntakeNote() {
        // Queued before Open(), since the question is asked during the opening.
        D.Boxes.Expect(u"New Anticoagulation Patient"_s,
                       u"Patient is NOT in Anticoagulation database.\r\nAdd patient to file and "
                       u"continue?"_s,
                       Question, MsgBox::IdYes);
        TfrmPellinor& w = Open(u"1002"_s);
        TKXComboBox& indic = *w.pnlTop->cbxIndic;
        indic.Edit()->setFocus();
        // Selecting everything first lets the typed text replace the present content instead of
        // being added to it. Real key strokes are used, so the combo box goes through the same
        // handling as with a user.
        indic.Edit()->selectAll();
        QTest::keyClicks(indic.Edit(), u"DVT"_s);
        w.pnlTop->cbxINRGoal->setCurrentText(u"2.0-3.0"_s);
        // With the comment, the next date and the lab order settled here, the tests can click
        // btnComp straight away.
        D.NewEntry(w).memNCom->setPlainText(u"First visit."_s);
        D.PlusDays(w, 14);
        D.Exit(w).ckbINROrder->setChecked(false);
        D.Exit(w).rbOVisit->click();
        ShowExit(w);
        EXPECT_TRUE(Editor(w).isVisible());
        EXPECT_EQ(Editor(w).title(), u"Anticoagulation Clinic Start Note"_s);
        EXPECT_TRUE(Editor(w).Text().startsWith(u"Patient is currently enrolled in the "_s));
        // A new patient's note starts in its text, whereas the intake note of a known patient
        // starts at the signature.
        EXPECT_EQ(QApplication::focusWidget(), Editor(w).memDCnote);
        Sign(w, u"DEMOSIG1"_s);
        Editor(w).btnDCsign->click();
        EXPECT_FALSE(w.Session().NoteId.isEmpty());
        w.Session().Entry.ShownInr.clear();
        // The summary appears only when the visit is completed, so the expectation is left open
        // for the caller, who must go on to click btnComp.
        D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
        return w;
    }
    // An interim note opened for a subsequent office visit.
    void OpenInterim(TfrmPellinor& w) {
        // The visit type is clicked before the note button, because without a type the button only
        // warns. The ASSERT at the end leaves just this helper; the calling test goes on.
        ShowExit(w);
        D.Exit(w).rbSoffice->click();
        D.Exit(w).btnInterimNote->click();
        ASSERT_TRUE(Editor(w).isVisible());
    }
};

TEST_F(NoteWindowTest, AnInterimNoteFollowsTheGoalUntilEditedAndIsSignedAtCompletion) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraExit& exit = D.Exit(w);
    TfraNoteEditor& editor = Editor(w);
    OpenInterim(w);
    EXPECT_EQ(editor.title(), u"Interim Progress Note"_s);
    EXPECT_EQ(editor.lblNBox->text(), u"Anticoagulation Clinic Note:"_s);
    EXPECT_EQ(editor.btnDCsign->text(), TfraNoteEditor::SubmitCaption);
    EXPECT_EQ(editor.btnDC->text(), TfraNoteEditor::CancelCaption);
    // The note takes the page.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{exit.gbxReturnForINR, exit.gbxLabs, exit.gbxVOR,
                                         exit.btnComp, exit.btnTempSave, exit.pnlLettNote})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // The goal is read from the window, so the test holds for whatever goal the demo patient has.
    const QString goal = w.pnlTop->cbxINRGoal->currentText();
    EXPECT_TRUE(editor.Text().contains(u"  INR Target Range: "_s + goal));
    // PELLINOR_PAGE_SHOTS=DIR: the window with the open note, at its size and at its least.
    if (const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS"); !dir.isEmpty()) {
        // The scale goes into the file name as a percentage: a pixel ratio of 1.25 gives "125".
        const QString scale = QString::number(qRound(w.devicePixelRatioF() * 100));
        // Lets pending layout and paint events run, so that the picture shows the finished page.
        QCoreApplication::processEvents();
        w.grab().save(dir + u"/exit-note@"_s + scale + u".png"_s);
        const QSize size = w.size();
        w.resize(w.minimumSizeHint());
        QCoreApplication::processEvents();
        w.grab().save(dir + u"/exit-note-min@"_s + scale + u".png"_s);
        // The original size is restored so that the remaining steps do not run in the smallest
        // window.
        w.resize(size);
    }

    // Unedited, the note follows a goal changed elsewhere.
    const QString other = goal == u"2.5-3.5"_s ? u"2.0-3.0"_s : u"2.5-3.5"_s;
    w.pnlTop->cbxINRGoal->setCurrentText(other);
    // The text is compared only after the page has been brought forward again, as a user would see
    // it on returning from another tab.
    ShowExit(w);
    EXPECT_TRUE(editor.Text().contains(u"  INR Target Range: "_s + other));
    // Edited (a pasted line with a tab), it keeps the user's text.
    editor.memDCnote->setFocus();
    // The insertion goes to the very end, so the tab falls into the note's last line, which is
    // checked in its stored form below.
    editor.memDCnote->moveCursor(QTextCursor::End);
    editor.memDCnote->insertPlainText(u"\tSeen in clinic today."_s);
    const QString typed = editor.Text();
    // The goal goes back to its first value while the text still names the other one. A rebuilt
    // note would therefore differ, and equality proves that the edited text was left alone.
    w.pnlTop->cbxINRGoal->setCurrentText(goal);
    ShowExit(w);
    EXPECT_EQ(editor.Text(), typed);

    Sign(w, u"DEMOSIG1"_s);
    editor.btnDCsign->click();
    const QString noteId = w.Session().NoteId;
    // Fatal, because the id is used for all the database checks that follow.
    ASSERT_FALSE(noteId.isEmpty());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(exit.btnInterimNote->isEnabled()) << "one note per visit";
    EXPECT_FALSE(exit.btnIntakeNote->isEnabled());
    EXPECT_TRUE(exit.btnComp->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), exit.btnComp);
    // Submitting checks the code and stores the note, but the signature itself is set only at
    // completion.
    EXPECT_EQ(StoredNote(noteId).value(0), u"UNSIGNED"_s);
    EXPECT_TRUE(HistoryHolds(u"KXPL SIGCHECK"_s));
    EXPECT_FALSE(HistoryHolds(u"DEMOSIG1"_s)) << "the call history masks the code";
    // Stored as typed, each line made plain (the tab reaches the next multiple of 8).
    QStringList plain;
    // The expected lines are built from the text as typed, with the same width of 8 for tabs, and
    // compared one by one with the stored rows.
    for (const QString& line : typed.split(u'\n'))
        plain << PlainText(line, 8);
    EXPECT_EQ(StoredLines(noteId), plain);
    // Here the tab has become a single space, so the text before it ends one column short of a
    // multiple of 8.
    EXPECT_TRUE(plain.last().endsWith(u"Pellinor. Seen in clinic today."_s));

    // The completion signs it; the closing that ends the program asks nothing more.
    D.NewEntry(w).memNCom->setPlainText(u"Stable."_s);
    D.PlusDays(w, 14);
    exit.ckbINROrder->setChecked(false);
    D.ExpectUnchangedDateAnswered(w);
    // Both dialogs are prepared before the click, because they come up while click() is still
    // running and the test cannot step in until it returns.
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    exit.btnComp->click();
    EXPECT_TRUE(Ended());
    // The lists are compared in order: the record is updated before it is signed, and the lock is
    // released last, when nothing more is to be written.
    EXPECT_EQ(CalledOf({u"KXPL1 COMPTEST"_s, u"NTQ UPDATE RECORD"_s, u"NTQ SIGN RECORD"_s,
                        u"KXPL1 UNLOCK"_s}),
              (QStringList{u"KXPL1 COMPTEST"_s, u"NTQ UPDATE RECORD"_s, u"NTQ SIGN RECORD"_s,
                           u"KXPL1 UNLOCK"_s}));
    // Read again from the database, since the completion changed the row that was UNSIGNED above.
    const QStringList stored = StoredNote(noteId);
    EXPECT_EQ(stored.value(0), u"SIGNED"_s);
    // Title and location are compared with the clinic's settings and not with literals, so other
    // demo settings would not break the test.
    EXPECT_EQ(stored.value(1), w.Session().Clinic->InterimNoteTitle);
    EXPECT_EQ(stored.value(2), w.Session().Clinic->FaceToFaceLocation);
    EXPECT_TRUE(editor.edtSigDC->text().isEmpty()) << "the code is gone once signed";
    // The journal is written on the server's side and the call history by the program, so the code
    // has to be absent from both.
    EXPECT_FALSE(JournalHolds(u"DEMOSIG1"_s));
    EXPECT_FALSE(HistoryHolds(u"DEMOSIG1"_s));
}

TEST_F(NoteWindowTest, AWrongCodeIsRetypedAndANoteSavedUnsignedIsDeletedOrFiledAtClosing) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraNoteEditor& editor = Editor(w);
    OpenInterim(w);
    Sign(w, u"NOTMYCODE"_s);
    // The warning must be expected before Enter is pressed, because the box opens inside the key's
    // handling.
    D.Boxes.Expect(RetypeCodeCaption, RetypeCode, Warning, MsgBox::IdOk);
    // Enter in the signature edit submits; the interim note keeps its "&Cancel".
    QTest::keyClick(editor.edtSigDC, Qt::Key_Return);
    // A rejected code is wiped and the focus stays in the edit, so the user can retype at once and
    // the next keys do not join the wrong code.
    EXPECT_TRUE(editor.edtSigDC->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), editor.edtSigDC);
    EXPECT_EQ(editor.btnDC->text(), TfraNoteEditor::CancelCaption);
    // The edit is empty now, so submitting leads to a different question: whether to save without
    // a signature. No leaves the editor open and the session without a note id; Yes, further down,
    // stores the note.
    D.Boxes.Expect(SaveUnsignedCaption, SaveUnsigned, Question, MsgBox::IdNo);
    editor.btnDCsign->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(w.Session().NoteId.isEmpty());
    D.Boxes.Expect(SaveUnsignedCaption, SaveUnsigned, Question, MsgBox::IdYes);
    editor.btnDCsign->click();
    const QString first = w.Session().NoteId;
    ASSERT_FALSE(first.isEmpty());
    // A rejected code must stay out of the journal just like a valid one.
    EXPECT_FALSE(JournalHolds(u"NOTMYCODE"_s));

    // "No" to the closing's question deletes it.
    D.Boxes.Expect(ClosingText::FileNoteCaption, ClosingText::FileNote, Question, MsgBox::IdNo);
    Close();
    // The row itself is gone, not merely marked: StoredNote() finds nothing under the id.
    EXPECT_TRUE(StoredNote(first).isEmpty());

    // "Yes" files it: location and signature.
    TfrmPellinor& again = Open(u"1001"_s);
    // The second round works on the newly opened window; the reference from before Close() is not
    // used again.
    OpenInterim(again);
    Sign(again, u"DEMOSIG1"_s);
    Editor(again).btnDCsign->click();
    const QString second = again.Session().NoteId;
    ASSERT_FALSE(second.isEmpty());
    // The question comes although a valid code was given at submission, because the visit was not
    // completed and the note is still unsigned.
    D.Boxes.Expect(ClosingText::FileNoteCaption, ClosingText::FileNote, Question, MsgBox::IdYes);
    Close();
    EXPECT_EQ(StoredNote(second).value(0), u"SIGNED"_s);
}

TEST_F(NoteWindowTest, CancellingTheEditorCallsNothingAndOpeningNeedsTheVisitType) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraExit& exit = D.Exit(w);
    ShowExit(w);
    // With this box unticked and no visit button clicked, the session has no visit type, which is
    // the state the warning needs.
    exit.ckbNone->setChecked(false);
    D.Boxes.Expect(IncompleteCaption, NoVisitType, Warning, MsgBox::IdOk);
    exit.btnIntakeNote->click();
    EXPECT_FALSE(Editor(w).isVisible());
    // Once a type is chosen, the same button opens the editor without any box.
    exit.rbPhoneS->click();
    exit.btnIntakeNote->click();
    EXPECT_EQ(Editor(w).title(), u"Anticoagulation Clinic Start Note"_s);
    EXPECT_EQ(QApplication::focusWidget(), Editor(w).edtSigDC)
        << "an intake note of a known patient starts at the signature";
    // Counted with the editor already open, so only calls made by cancelling would change the
    // number.
    const qsizetype calls = Called().size();
    Editor(w).btnDC->click();
    EXPECT_FALSE(Editor(w).isVisible());
    EXPECT_TRUE(exit.gbxVOR->isVisible());
    // The focus returns to the button that opened the editor.
    EXPECT_EQ(QApplication::focusWidget(), exit.btnIntakeNote);
    EXPECT_EQ(Called().size(), calls) << "no server call";
    // Cancelling before submission does not use up the visit's one note. In the co-signer test the
    // note was already submitted, and there the buttons stay disabled.
    EXPECT_TRUE(exit.btnInterimNote->isEnabled());
}

// Jonas Brandt's notes need a co-signer.
TEST_F(NoteWindowTest, ACosignerIsSearchedAndChosenOrTheNoteIsDeletedOnCancel) {
    const QString brandt = u"PLN2DEMO;PLN2DEMO!!"_s;
    TfrmPellinor& w = Open(u"1001"_s, true, brandt);
    OpenInterim(w);
    Sign(w, u"DEMOSIG2"_s);
    // The function runs on the dialog while the click on the submit button is still in progress,
    // so it has to be in place beforehand. The cast relies on the class name given as the
    // expectation.
    D.Dialogs.Expect(u"TfrmCosign"_s, [](QDialog& d) {
        auto& form = static_cast<TfrmCosign&>(d);
        EXPECT_EQ(form.windowTitle(), u"Choose a Co-signer:"_s);
        // The edit is cleared first, so the search starts from the typed letters alone.
        form.edtCoSign->clear();
        QTest::keyClicks(form.edtCoSign, u"ABCDE"_s);
        // Leaves without a choice, which sends the already submitted note to be deleted.
        form.butXCoSign->click();
    });
    Editor(w).btnDCsign->click();
    EXPECT_TRUE(w.Session().NoteId.isEmpty()) << "cancelled: the note is deleted";
    // The note is gone, yet neither button comes back: a submitted note counts for the visit even
    // when the co-signer is cancelled.
    EXPECT_FALSE(D.Exit(w).btnInterimNote->isEnabled());
    EXPECT_FALSE(D.Exit(w).btnIntakeNote->isEnabled());
    QStringList searched;
    for (const TJournalCall& call : ReadJournal(FServer.JournalPath()))
        if (call.Procedure == u"KXWTPP GETCOS") searched << call.Params.value(0);
    // The match is on the whole parameter, so one search carried just the first three of the five
    // letters typed.
    EXPECT_TRUE(searched.contains(u"ABC"_s)) << searched.join(u',').toStdString();
    // Checks by author that no row remains in the database; an empty id in the session alone would
    // not show that.
    EXPECT_TRUE(
        StoredRows(FServer.DbPath(), u"SELECT id FROM notes WHERE author = 102"_s).isEmpty());

    TfrmPellinor& again = Open(u"1001"_s, true, brandt);
    OpenInterim(again);
    Sign(again, u"DEMOSIG2"_s);
    D.Dialogs.Expect(u"TfrmCosign"_s, [](QDialog& d) {
        auto& form = static_cast<TfrmCosign&>(d);
        form.edtCoSign->clear();
        QTest::keyClicks(form.edtCoSign, u"OKAF"_s);
        QTest::keyClick(form.edtCoSign, Qt::Key_Return); // the list's first line
        QTest::keyClick(form.edtCoSign, Qt::Key_Return); // "&OK"
    });
    Editor(again).btnDCsign->click();
    const QString id = again.Session().NoteId;
    ASSERT_FALSE(id.isEmpty());
    // The chosen co-signer has to agree in two places: in the session and, as the fourth column of
    // StoredNote(), in the database.
    EXPECT_EQ(again.Session().CosignerId, u"103"_s);
    EXPECT_EQ(StoredNote(id).value(3), u"103"_s);
    // Nothing in the body closes the window, so this answer is left for the closing that comes
    // after it. No has the note deleted.
    D.Boxes.Expect(ClosingText::FileNoteCaption, ClosingText::FileNote, Question, MsgBox::IdNo);
}

TEST_F(NoteWindowTest, TheNewPatientsIntakeNoteResolvesOneOfTwoPendingConsults) {
    TfrmPellinor& w = OpenNewPatientWithIntakeNote();
    TfraExit& exit = D.Exit(w);
    D.Boxes.Expect(PendingConsultsCaption, NoteFlowText::PendingConsults, Question, MsgBox::IdYes);
    // Filing comes first and the consults after it, which is why the window is still open here
    // although the visit can no longer be filed.
    exit.btnComp->click();
    EXPECT_FALSE(Ended()) << "open on the consult panel";
    EXPECT_TRUE(exit.pnlConsult->isVisible());
    // Fatal, because the second item is read below and would be null in a shorter list.
    ASSERT_EQ(exit.lbxConsult->count(), 2);
    // No line is preselected, so a hasty "&OK" cannot resolve a consult that the user did not
    // pick.
    EXPECT_TRUE(exit.lbxConsult->selectedItems().isEmpty());
    EXPECT_FALSE(exit.btnComp->isEnabled()) << "the filed visit cannot be filed again";
    // None highlighted: "&OK" warns and the panel stays.
    D.Boxes.Expect(ChooseConsultCaption, ChooseConsult, Warning, MsgBox::IdOk);
    exit.btnConsult->click();
    EXPECT_TRUE(exit.pnlConsult->isVisible());
    // section() counts from 0, so 1, 1 takes the second piece between carets: "a^17^b" would give
    // "17". This piece serves as the consult's id both in the call and in the database.
    const QString second = exit.lbxConsult->item(1)->text().section(u'^', 1, 1);
    // The second line is chosen on purpose: code that simply took the first consult would fail the
    // checks below.
    exit.lbxConsult->setCurrentRow(1);
    D.Boxes.Expect(ConsultCompletedCaption, ConsultCompleted, Warning, MsgBox::IdOk);
    exit.btnConsult->click();
    EXPECT_TRUE(Ended()) << "resolving ends the program without asking about the note";
    EXPECT_EQ(Params(u"KXPL CONCOMP"_s).value(0), second);
    // If no row matched, both value(0) calls would yield empty values and the comparison would
    // fail without a crash.
    EXPECT_EQ(StoredRows(FServer.DbPath(), u"SELECT status FROM consults WHERE id = "_s + second)
                  .value(0)
                  .value(0),
              u"COMPLETE"_s);
}

// Declined, nothing is left to resolve: the filed visit does not stay open to be filed again.
TEST_F(NoteWindowTest, DecliningThePendingConsultsEndsTheProgram) {
    TfrmPellinor& w = OpenNewPatientWithIntakeNote();
    D.Boxes.Expect(PendingConsultsCaption, NoteFlowText::PendingConsults, Question, MsgBox::IdNo);
    // The click returns with the program ended, whereas after a Yes it stays open on the consult
    // panel.
    D.Exit(w).btnComp->click();
    EXPECT_TRUE(Ended());
    // The end alone would not show that the consults were left untouched, so the missing call is
    // checked as well.
    EXPECT_FALSE(Called().contains(u"KXPL CONCOMP"_s));
}

// A completed-visit letter printed with "Include in Note?" ticked is quoted by the note written
// afterwards.
TEST_F(NoteWindowTest, ALetterIncludedInTheNoteIsQuotedByIt) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraExit& exit = D.Exit(w);
    TfraLetters& letters = *w.fraLetters;
    ShowExit(w);
    D.PlusDays(w, 14);
    exit.btnCVisit->click();
    // The letter panel takes the place of the letter and note buttons but leaves btnComp on the
    // page, unlike an open note, which hides that too.
    EXPECT_TRUE(letters.gbxCA->isVisible());
    EXPECT_FALSE(exit.pnlLettNote->isVisible());
    EXPECT_TRUE(exit.btnComp->isVisible());
    letters.rbNoMC->click();
    // Ticked before printing, because it is the printing that leaves the instructions in the
    // session for a later note.
    letters.ckbCAInclInst->setChecked(true);
    if (const QString shots = qEnvironmentVariable("PELLINOR_PAGE_SHOTS"); !shots.isEmpty()) {
        QCoreApplication::processEvents();
        w.grab().save(shots + u"/exit-letter@"_s +
                      QString::number(qRound(w.devicePixelRatioF() * 100)) + u".png"_s);
    }
    // The directory is removed with its content when the test ends, so the PDF has to be checked
    // within this scope.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"letter.pdf"_s);
    // Replaces the choice of output, so the letter goes to a file without asking. The path is
    // captured by value because the function stays with the panel, which can outlive this local
    // variable.
    letters.ReportSystem().ChooseOutput = [pdf](const TReportSystem&) {
        return std::optional<TReportOutput>(TReportOutput{TReportDestination::PdfFile, pdf});
    };
    letters.btnCVL->click();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(letters.gbxCA->isVisible());
    EXPECT_TRUE(exit.pnlLettNote->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), exit.btnCVisit);
    // Fatal, because value(0) of an empty list is an empty string, and the comparison with the
    // quoted line would then mean nothing.
    ASSERT_FALSE(w.Session().LetterInstructions.isEmpty());

    exit.rbSoffice->click();
    exit.btnInterimNote->click();
    const QStringList lines = Editor(w).Lines();
    // indexOf() gives -1 when the heading is missing, hence the check for at least 0 before the
    // next line is read.
    const qsizetype quoted = lines.indexOf(u"Patient Instructions (from Letter):"_s);
    ASSERT_GE(quoted, 0) << Editor(w).Text().toStdString();
    EXPECT_EQ(lines.value(quoted + 1), w.Session().LetterInstructions.value(0));
    // Cancelled without submitting, so no note is left over for the closing to ask about.
    Editor(w).btnDC->click();
}

} // namespace
