// The letters' frame as the user works it: the return-date check, the completed-visit letter
// from its choice to a PDF read back with pdftotext (every parameter text on the page, the
// calendar page when the clinic prints it), the missed-appointment letter with its line limit
// and visit code 3, the preview offscreen, a missing template's error, and a site line an
// earlier letter left that must not print.

#include "letterinputs.h"
#include "letterparams.h"
#include "letterspanel.h"
#include "notetext.h"
#include "patientsession.h"
#include "pdftext.h"
#include "testboxes.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixed so that weekdays and ages in the expected texts hold on any day the tests run. December
// 21, 2026 is a Monday, and fourteen days on is Monday, January 4, 2027, so the letters also cross
// a year's end.
const QDate kToday(2026, 12, 21);

// Answers the panel's questions from plain fields. A test may change a field after SetUp has built
// the panel, as the return-date test does with Draw, so the panel has to ask again at each click
// and not keep an earlier answer.
class TFakeInputs : public TLetterInputs {
public:
    QDate NextDrawDate() const override { return Draw; }
    QTime NextDrawTime() const override { return Time; }
    QDate Today() const override { return kToday; }
    // Only counts the request; no widget takes the focus. The count shows how often the panel sent
    // the user back to the draw date.
    void FocusDrawDate() override { ++DrawFocused; }
    bool NoteEditorEmpty() const override { return NoteEmpty; }
    TLetterSchedule Schedule() const override { return Week; }

    // Two weeks ahead passes the return-date check, so tests about other things meet no warning.
    QDate Draw = kToday.addDays(14);
    QTime Time = QTime(9, 30);
    bool NoteEmpty = true;
    int DrawFocused = 0;
    TLetterSchedule Week;
};

// Each test gets its own session, inputs, panel and folder. SetUp describes one patient and one
// clinic completely, and a test changes only what it is about, often after the panel exists,
// because the panel works on the fixture's own session.
class LettersPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TClinicConfiguration c;
        c.LetterHeading = QStringLiteral("HALDEN MEDICAL CENTER");
        c.LetterSiteAddress1 = QStringLiteral("Halden Medical Center");
        c.LetterSiteAddress2 = QStringLiteral("1200 Harbour Road");
        c.LetterSiteAddress3 = QStringLiteral("Halden, ME 04101");
        c.LetterSignerName = QStringLiteral("Anna Lindqvist, PharmD");
        c.LetterSignerTitle = QStringLiteral("Clinical Pharmacist Practitioner");
        c.LetterClinicName = QStringLiteral("Anticoagulation Clinic");
        c.LetterPhone = QStringLiteral("207-555-0100");
        c.LetterFax = QStringLiteral("207-555-0101");
        c.LetterTollFree = QStringLiteral("1-800-555-0199");
        c.AppointmentTimeEnabled = true;
        c.AppointmentTimeMode = 1;
        c.ReportFolder = QStringLiteral("reports/"); // found in the build's shared data folder
        FSession.Clinic = c;
        FSession.LetterName = QStringLiteral("Ms. INGRID M HALVORSEN");
        FSession.UserName = QStringLiteral("PRAXIS,ANNA");
        FSession.Contact.ReadAddress(QStringLiteral("12 Fjord Lane^^^Moss^ME^04102^0^"));
        // The appointment that was missed, not the next one: the missed-appointment letter starts
        // from this December 14, while the next appointment comes from the inputs' draw date.
        FSession.Record.NextAppointment = QStringLiteral("12/14/26@09:00");
        FSession.Entry.ShownInr = QStringLiteral("2.4");
        FSession.Entry.ShownInrDate = QStringLiteral("12/18/26");
        // Tablets and milligrams are given separately and nothing here computes one from the
        // other. Keep them in step with the strength: 1.5 tablets of 5 mg are 7.5 mg, and 0.5
        // tablets are 2.5 mg, the figures looked for on the calendar page.
        FInputs.Week.DayTablets = {
            QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("0.5"),
            QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("1")};
        FInputs.Week.DayMg = {QStringLiteral("5"),   QStringLiteral("7.5"), QStringLiteral("5"),
                              QStringLiteral("2.5"), QStringLiteral("5"),   QStringLiteral("7.5"),
                              QStringLiteral("5")};
        FInputs.Week.StrengthText = QStringLiteral("5");
        FInputs.Week.Strength = 5;
        FPanel = std::make_unique<TfraLetters>(FSession, FInputs);
        // Takes the place of asking the user where the letter goes. Each letter of a test goes to
        // the same path, so what is read back after a second letter is the second one.
        FPanel->ReportSystem().ChooseOutput = [this](const TReportSystem&) {
            return std::optional<TReportOutput>(TReportOutput{TReportDestination::PdfFile, Pdf()});
        };
        FPanel->show();
        // Qt gives the keyboard focus only within the active window. Without this the
        // missed-appointment test could not count on the memo gaining and losing the focus.
        QApplication::setActiveWindow(FPanel.get());
    }
    QString Pdf() const { return FDir.filePath(QStringLiteral("letter.pdf")); }
    // Every parameter text the letter set is on its pages (blanks and line breaks aside).
    void ExpectEveryParameterOnThePage(const QString& text) {
        // Both sides go through Flat because the page wraps long texts where the layout wants, so
        // a parameter would seldom be found as it was set.
        const QString page = Flat(text);
        for (auto it = FPanel->Project().Params().constBegin();
             it != FPanel->Project().Params().constEnd(); ++it) {
            if (it.key() == u"CALENDAR") continue; // drawn as the calendar's cells
            // This shows that a text is present, not where it stands. The key is in the message
            // because a failure would otherwise not tell which parameter is absent.
            EXPECT_TRUE(page.contains(Flat(*it)))
                << it.key().toStdString() << ": " << it->toStdString();
        }
    }

    // Members are destroyed in reverse order, so the panel goes first, while the session, the
    // inputs and the folder it works with still exist. Keep FPanel last.
    QTemporaryDir FDir;
    TPatientSession FSession;
    TFakeInputs FInputs;
    std::unique_ptr<TfraLetters> FPanel;
};

// Both buttons have to run the same check before they open anything: two clicks give two warnings,
// two requests to focus the draw date and no LetterOpened.
TEST_F(LettersPanelTest, ADrawDateOfTodayWarnsForBothLettersAndOpensNothing) {
    FInputs.Draw = kToday;
    QSignalSpy opened(FPanel.get(), &TfraLetters::LetterOpened);
    TTestMessageBoxes boxes;
    for (int i = 0; i < 2; ++i)
        boxes.Expect(LetterText::InvalidReturnDateCaption, LetterText::InvalidReturnDate,
                     MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    FPanel->btnCVClick();
    FPanel->btnMAClick();
    boxes.Verify();
    EXPECT_EQ(FInputs.DrawFocused, 2);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(FPanel->LetterOpen());
}

// Follows one letter all the way: the choice fills the memo, the user adds a line, printing closes
// the group and leaves the text in the session, the note takes it from there, and the PDF shows
// it.
TEST_F(LettersPanelTest, NoMedChangePrintsEveryParameterAndTheCalendar) {
    QSignalSpy opened(FPanel.get(), &TfraLetters::LetterOpened);
    QSignalSpy closed(FPanel.get(), &TfraLetters::LetterClosed);
    FPanel->btnCVClick();
    EXPECT_TRUE(FPanel->gbxCA->isVisible());
    EXPECT_FALSE(FPanel->gbxMA->isVisible());
    EXPECT_EQ(opened.count(), 1);
    QTest::mouseClick(FPanel->rbNoMC, Qt::LeftButton);
    EXPECT_TRUE(FPanel->memCL->isVisible());
    EXPECT_FALSE(FPanel->pnlMChange->isVisible());
    EXPECT_EQ(FPanel->btnCVL->text(), u"&Preview/Print");
    EXPECT_TRUE(FPanel->ckbCAInclInst->isEnabled());
    EXPECT_EQ(FPanel->memCL->toPlainText(), LetterText::NoChangeInstruction);
    // After the text is set the cursor stands at its start; without this move the typed line would
    // land before the standard instruction.
    FPanel->memCL->moveCursor(QTextCursor::End);
    QTest::keyClick(FPanel->memCL, Qt::Key_Return);
    QTest::keyClicks(FPanel->memCL, QStringLiteral("See you in two weeks."));
    FPanel->ckbCAInclInst->setChecked(true);
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);

    // An assertion that stops the test, since the next line indexes the first signal. No waiting
    // is needed: the click returns after the letter is written and the group closed.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].value<TLetterKind>(), TLetterKind::CompletedVisit);
    EXPECT_FALSE(FPanel->LetterOpen());
    // The memo's line break is kept as CR LF, and the whole memo is one entry of the list, not one
    // entry per line.
    EXPECT_EQ(
        FSession.LetterInstructions,
        QStringList{LetterText::NoChangeInstruction + QStringLiteral("\r\nSee you in two weeks.")});
    TNoteInput note;
    // Asked after the letter has closed, so the tick for the note and the text must outlive the
    // group.
    FPanel->FillNoteInput(note);
    EXPECT_TRUE(note.IncludeLetterInstructions);
    EXPECT_EQ(note.LetterInstructions, FSession.LetterInstructions.first());

    const QString text = PdfText(Pdf());
    ASSERT_FALSE(text.isNull()) << "pdftotext failed";
    // pdftotext ends each page with a form feed, so two pages would split into three parts, the
    // last one empty, if empty parts were kept.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    ExpectEveryParameterOnThePage(pages[0]);
    // These texts are not passed through Flat, so write them with single blanks. They trace back
    // to SetUp: 1.5 and 0.5 tablets appear as fractions, and the draw date and 9:30 become the
    // appointment sentence.
    for (const char* part : {"Your last INR was 2.4 taken on Friday, December 18, 2026", "1½", "½",
                             "December 21, 2026", "Monday, January 4, 2027 at 09:30 AM.",
                             "or call Toll-free: 1-800-555-0199"})
        EXPECT_TRUE(Flat(pages[0]).contains(QString::fromUtf8(part))) << part;
    const QString calendar = Flat(pages[1]);
    for (const char* part :
         {"Dec 21", "1½ tablets", "= 7.5 mg", "½ tablet", "= 2.5 mg", "Jan 4", "INR test"})
        EXPECT_TRUE(calendar.contains(QString::fromUtf8(part))) << part << "\n"
                                                                << calendar.toStdString();
}

// With a medication change the button works in two stages: as OK it checks the options and writes
// the instruction into the memo, then as Preview/Print it makes the letter.
TEST_F(LettersPanelTest, HoldForFourDaysThroughTheOptions) {
    FPanel->btnCVClick();
    QTest::mouseClick(FPanel->rbMC, Qt::LeftButton);
    EXPECT_FALSE(FPanel->memCL->isVisible());
    EXPECT_TRUE(FPanel->pnlMChange->isVisible());
    EXPECT_FALSE(FPanel->btnCVL->isEnabled());
    EXPECT_FALSE(FPanel->ckbCAInclInst->isEnabled());
    QTest::mouseClick(FPanel->ckbHold, Qt::LeftButton);
    EXPECT_TRUE(FPanel->btnCVL->isEnabled());
    EXPECT_EQ(FPanel->btnCVL->text(), u"&OK");
    {
        // The inner block ends the expectation before the next click on the same button, which
        // must raise no box.
        TTestMessageBoxes boxes;
        boxes.Expect(LetterText::HoldNeededCaption, LetterText::HoldNeeded,
                     MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    }
    QTest::keyClicks(FPanel->edtHDays, QStringLiteral("x4")); // one digit: the letter is refused
    EXPECT_EQ(FPanel->edtHDays->text(), u"4");
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    EXPECT_TRUE(FPanel->memCL->isVisible());
    EXPECT_EQ(FPanel->btnCVL->text(), u"&Preview/Print");
    // The count includes today: 4 days to hold are today and the next 3.
    EXPECT_EQ(
        FPanel->memCL->toPlainText(),
        QStringLiteral("Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on "
                       "Monday, December 21, 2026 and for the next 3 days.  \n\nThen continue with "
                       "the schedule below.\n"));
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    EXPECT_EQ(FPanel->Project().Param(QStringLiteral("MNote")), LetterText::HoldNote);
    // Set the variable to a file name to keep the letter for a look. QFile::copy does not
    // overwrite, so remove an earlier copy first.
    if (!qEnvironmentVariableIsEmpty("PELLINOR_LETTER_SHOT"))
        QFile::copy(Pdf(), qEnvironmentVariable("PELLINOR_LETTER_SHOT"));
    const QStringList pages = PdfText(Pdf()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    ExpectEveryParameterOnThePage(pages[0]);
    // Four held days, and the legend above the calendar.
    EXPECT_EQ(Flat(pages[1]).count(QStringLiteral("NO warfarin")), 4 + 1);
}

// Closing treats the two choices differently. A medication change stays chosen, but its options
// and figures are cleared; no change is forgotten altogether, memo included.
TEST_F(LettersPanelTest, ClosingReturnsToTheChoiceMade) {
    QSignalSpy closed(FPanel.get(), &TfraLetters::LetterClosed);
    FPanel->btnCVClick();
    QTest::mouseClick(FPanel->rbMC, Qt::LeftButton);
    QTest::mouseClick(FPanel->ckbTake, Qt::LeftButton);
    QTest::keyClicks(FPanel->edtTTabs, QStringLiteral("2"));
    QTest::mouseClick(FPanel->btnCA, Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(FPanel->gbxCA->isVisible());
    FPanel->btnCVClick();
    EXPECT_TRUE(FPanel->rbMC->isChecked());
    EXPECT_FALSE(FPanel->ckbTake->isChecked());
    EXPECT_TRUE(FPanel->edtTTabs->text().isEmpty());
    // Enabled although no option is ticked, unlike right after the first choice of a medication
    // change.
    EXPECT_TRUE(FPanel->btnCVL->isEnabled());
    EXPECT_EQ(FPanel->btnCVL->text(), u"&OK");
    QTest::mouseClick(FPanel->rbNoMC, Qt::LeftButton);
    QTest::mouseClick(FPanel->btnCA, Qt::LeftButton);
    FPanel->btnCVClick();
    EXPECT_FALSE(FPanel->rbMC->isChecked());
    EXPECT_FALSE(FPanel->rbNoMC->isChecked());
    EXPECT_TRUE(FPanel->memCL->toPlainText().isEmpty());
    EXPECT_FALSE(FPanel->memCL->isVisible());
}

TEST_F(LettersPanelTest, TheMissedAppointmentLetter) {
    FPanel->btnMAClick();
    EXPECT_TRUE(FPanel->gbxMA->isVisible());
    EXPECT_EQ(FPanel->dtpMA->date(), QDate(2026, 12, 14));
    EXPECT_EQ(FPanel->lblNAppt->text(), u"01/04/27");
    EXPECT_FALSE(FPanel->ckbMAInclInst->isEnabled());
    // The memo must hold the focus first, because it is losing it further down that enables the
    // tick box for the note.
    FPanel->memMA->setFocus();
    FPanel->memMA->setPlainText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    FPanel->memMA->moveCursor(QTextCursor::End);
    // The limit is tested on the lines present when Return is pressed: with five the key passes
    // silently and starts a sixth, with six it warns and still starts a seventh.
    QTest::keyClick(FPanel->memMA, Qt::Key_Return); // five lines: no warning yet
    QTest::keyClicks(FPanel->memMA, QStringLiteral("six"));
    {
        TTestMessageBoxes boxes;
        boxes.Expect(LetterText::LineLimitCaption, LetterText::LineLimit,
                     MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        QTest::keyClick(FPanel->memMA, Qt::Key_Return);
    }
    EXPECT_EQ(FPanel->memMA->document()->blockCount(), 7); // the key is not refused
    FPanel->memMA->setPlainText(QStringLiteral("Please call us.\nBring your tablets."));
    FPanel->btnMAPreview->setFocus(); // leaving the memo offers the note box
    EXPECT_TRUE(FPanel->ckbMAInclInst->isEnabled());
    QSignalSpy printed(FPanel.get(), &TfraLetters::MissedAppointmentPrinted);
    // Starts from another value so that the 3 can only come from printing.
    FSession.Entry.VisitCode = 0;
    QTest::mouseClick(FPanel->btnMAPreview, Qt::LeftButton);
    EXPECT_EQ(FSession.Entry.VisitCode, 3);
    EXPECT_EQ(printed.count(), 1);
    EXPECT_FALSE(FPanel->LetterOpen());
    EXPECT_EQ(FSession.LetterInstructions,
              QStringList{QStringLiteral("Please call us.\r\nBring your tablets.")});
    EXPECT_EQ(FPanel->Project().Param(QStringLiteral("addinfo")),
              u"Please call us.\r\nBring your tablets.");
    EXPECT_FALSE(FPanel->Project().Param(QStringLiteral("INR")).has_value()); // cleared first
    const QString text = PdfText(Pdf());
    ExpectEveryParameterOnThePage(text);
    EXPECT_TRUE(Flat(text).contains(QStringLiteral("Monday, December 14, 2026")));
}

TEST_F(LettersPanelTest, TheCalendarPageIsLeftOutWhenTheClinicTurnsItOff) {
    // SetUp leaves this setting alone, and the other tests get their calendar page, so it is on by
    // default.
    FSession.Clinic->DosingCalendarEnabled = false;
    FPanel->btnCVClick();
    QTest::mouseClick(FPanel->rbNoMC, Qt::LeftButton);
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    EXPECT_EQ(PdfText(Pdf()).split(u'\f', Qt::SkipEmptyParts).size(), 1);
}

TEST_F(LettersPanelTest, AMissingTemplateIsShownAndTheGroupStaysOpen) {
    // A folder that exists but holds no template, so the failure is the missing file alone. The
    // name must end in a slash, as in SetUp, because the expected message joins folder and file
    // with just one.
    QTemporaryDir empty;
    FSession.Clinic->ReportFolder = empty.path() + u'/';
    FSession.Clinic->DosingCalendarEnabled = false;
    FPanel->btnMAClick();
    TTestMessageBoxes boxes;
    boxes.Expect(QApplication::applicationDisplayName(),
                 QStringLiteral("Report template ") + empty.path() +
                     QStringLiteral("/MAppt.rav: the file does not exist"),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    QTest::mouseClick(FPanel->btnMAPreview, Qt::LeftButton);
    boxes.Verify();
    // A failed print must leave the user's entries in view and no project open.
    EXPECT_TRUE(FPanel->gbxMA->isVisible());
    EXPECT_FALSE(FPanel->Project().IsOpen());
}

TEST_F(LettersPanelTest, ThePreviewOpensOffscreen) {
    FPanel->ReportSystem().ChooseOutput = [](const TReportSystem&) {
        return std::optional<TReportOutput>(TReportOutput{TReportDestination::Preview, QString()});
    };
    QString shown;
    // Replaces running the dialog modally, which would wait for a user. Showing it and processing
    // events lets it draw itself once; the title is recorded only for a print preview, so any
    // other dialog leaves it empty and the test fails.
    FPanel->ReportSystem().RunDialog = [&](QDialog& dialog) {
        if (qobject_cast<QPrintPreviewDialog*>(&dialog)) shown = dialog.windowTitle();
        dialog.show();
        QCoreApplication::processEvents();
        return int(QDialog::Rejected);
    };
    FPanel->btnCVClick();
    QTest::mouseClick(FPanel->rbNoMC, Qt::LeftButton);
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    EXPECT_EQ(shown, u"Report Preview");
}

// A second site line an earlier letter set must not print under a clinic that has none.
TEST_F(LettersPanelTest, AnEarlierLettersThirdSiteLineDoesNotPrint) {
    FPanel->btnCVClick();
    QTest::mouseClick(FPanel->rbNoMC, Qt::LeftButton);
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    ASSERT_EQ(FPanel->Project().Param(QStringLiteral("siteadr3")), u"Halden, ME 04101");
    // With the second line empty the third moves up into its place: Northfield becomes siteadr2
    // and siteadr3 has to be unset, not merely left, since the same project still holds the value
    // from the first letter.
    FSession.Clinic->LetterSiteAddress2.clear();
    FSession.Clinic->LetterSiteAddress3 = QStringLiteral("Northfield, ME 04062");
    FPanel->btnCVClick();
    QTest::mouseClick(FPanel->rbNoMC, Qt::LeftButton);
    QTest::mouseClick(FPanel->btnCVL, Qt::LeftButton);
    EXPECT_FALSE(FPanel->Project().Param(QStringLiteral("siteadr3")).has_value());
    EXPECT_EQ(FPanel->Project().Param(QStringLiteral("siteadr2")), u"Northfield, ME 04062");
    EXPECT_FALSE(PdfText(Pdf()).contains(QStringLiteral("Halden, ME 04101")));
}

} // namespace
