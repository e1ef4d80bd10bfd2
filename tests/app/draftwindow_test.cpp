// The visit's draft in the real window against a real halden-server: a visit typed and left
// unfiled is offered again to the same user for the same patient and comes back field by field;
// Discard asks first and deletes it; a filed visit leaves none; the signature code is never in
// it; a draft older than the record says what was filed since.

#include "completionwindowfixture.h"
#include "complicationspage.h"
#include "draftkeeper.h"
#include "draftstore.h"
#include "letterspanel.h"
#include "noteeditor.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

const QString kSecret = u"SIGSECRET42"_s;

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TVisitDraft ReadBack(const QString& path) {
    const TDraftReading reading = ReadVisitDraft(ReadBytes(path));
    EXPECT_TRUE(reading.Draft) << reading.Error.toStdString();
    return reading.Draft.value_or(TVisitDraft{});
}

// What a draft says of the visit, without whom and when.
TVisitDraft Content(TVisitDraft d) {
    d.Owner = {};
    d.Started = {};
    d.Record = {};
    return d;
}

class DraftWindowTest : public CompletionWindowTest {
protected:
    static TDraftKeeper& Keeper(TfrmPellinor& w) {
        EXPECT_NE(w.DraftKeeper(), nullptr);
        return *w.DraftKeeper();
    }
    // A visit typed into every part the draft keeps.
    void TypeVisit(TfrmPellinor& w) {
        TfraNewEntry& entry = D.NewEntry(w);
        TfraDailyDosing& dosing = *entry.fraDailyDosing;
        dosing.btnDD->click();
        const double monday = dosing.edtCM[1]->text().toDouble() + dosing.Schedule().PillStrength();
        dosing.edtCM[1]->setFocus();
        dosing.edtCM[1]->selectAll();
        QTest::keyClicks(dosing.edtCM[1], QString::number(monday));
        dosing.btnDD->click();
        entry.edtPtNote->setFocus();
        QTest::keyClicks(entry.edtPtNote, u"Take with supper"_s);
        entry.memNCom->setFocus();
        QTest::keyClicks(entry.memNCom, u"Feels well. No bleeding, \"no\" bruises ^"_s);
        entry.memNCom->insertPlainText(u"\nCaf\u00e9 au lait"_s);
        TfraOutsideLab& lab = D.OutsideLab(w);
        lab.edtLPhone->setText(u"555-0101"_s);
        TfraComplications& comp = *w.fraEnterInfo->fraComplications;
        comp.Box(TComplicationBox::Minor)->click();
        comp.memMinorC->setPlainText(u"small bruise on the arm"_s);
        TfraExit& exit = D.Exit(w);
        D.PlusDays(w, 28);
        exit.ckbCBC->click();
        exit.ckbPlusDay->click();
        exit.rbSoffice->click();
        // The interim note with a line of the user's own and the signature code typed.
        w.pcMain->setCurrentWidget(w.tsDem);
        w.pcMain->setCurrentWidget(w.tsExit);
        exit.btnInterimNote->click();
        ASSERT_TRUE(exit.gbxDC->isVisible());
        exit.gbxDC->memDCnote->moveCursor(QTextCursor::End);
        exit.gbxDC->memDCnote->setFocus();
        QTest::keyClick(exit.gbxDC->memDCnote, Qt::Key_Return);
        QTest::keyClicks(exit.gbxDC->memDCnote, u"Seen with his daughter."_s);
        exit.gbxDC->edtSigDC->setFocus();
        QTest::keyClicks(exit.gbxDC->edtSigDC, kSecret);
    }
    // The window for 1001 shown as the program shows it, the draft's boxes (`expect`) coming after
    // the reminder the activation announces first.
    TfrmPellinor& OpenAfter(const std::function<void()>& expect) {
        TfrmPellinor& w = Open(u"1001"_s, false);
        if (w.Session().ReminderState == 2)
            D.Boxes.ExpectContaining(u"Reminder"_s, QString(), MsgBox::IconInformation | MsgBox::Ok,
                                     MsgBox::IdOk);
        expect();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.FormActivate();
        QApplication::setActiveWindow(&w);
        D.Boxes.Verify();
        return w;
    }
    // Comments typed and the interim note created on the server (signed with the code); the
    // draft's path once all is on disk.
    QString WithCreatedNote(TfrmPellinor& w, const QString& comments) {
        QTest::keyClicks(D.NewEntry(w).memNCom, comments);
        w.pcMain->setCurrentWidget(w.tsDem);
        w.pcMain->setCurrentWidget(w.tsExit);
        D.Exit(w).rbSoffice->click();
        D.Exit(w).btnInterimNote->click();
        TfraNoteEditor& editor = *D.Exit(w).gbxDC;
        editor.edtSigDC->setFocus();
        QTest::keyClicks(editor.edtSigDC, u"DEMOSIG1"_s);
        editor.btnDCsign->click();
        Keeper(w).Flush();
        return Keeper(w).Path();
    }
    // The program ends without filing; what was typed up to here is on disk.
    QString LeaveUnfiled(TfrmPellinor& w) {
        Keeper(w).Flush();
        const QString path = Keeper(w).Path();
        Close();
        EXPECT_TRUE(QFile::exists(path));
        return path;
    }
};

TEST_F(DraftWindowTest, AnUnfiledVisitIsOfferedAndRestoredFieldByField) {
    TfrmPellinor& w = Open(u"1001"_s);
    TypeVisit(w);
    const TVisitDraft typed = Keeper(w).Snapshot();
    const QString path = LeaveUnfiled(w);

    const QByteArray file = ReadBytes(path);
    EXPECT_FALSE(file.contains(kSecret.toUtf8())) << "the signature code stays in its edit";
    const TVisitDraft onDisk = ReadBack(path);
    EXPECT_EQ(Content(onDisk), Content(typed));
    EXPECT_EQ(onDisk.Owner.Patient, u"1001"_s);
    EXPECT_EQ(onDisk.Owner.Server, u"127.0.0.1:"_s + QString::number(FServer.Port()));
    EXPECT_FALSE(onDisk.Owner.User.isEmpty());
    EXPECT_TRUE(onDisk.ScheduleChanged);
    EXPECT_EQ(onDisk.Note, TDraftNote::Interim);
    EXPECT_TRUE(onDisk.NoteText.endsWith(u"Seen with his daughter."_s));

    TfrmPellinor& again = OpenAfter([&] {
        D.Boxes.Expect(DraftText::Caption, DraftText::Offer(onDisk.Started), Question,
                       MsgBox::IdYes);
    });
    EXPECT_EQ(Content(Keeper(again).Snapshot()), Content(typed));
    ASSERT_FALSE(D.Boxes.Shown().isEmpty());
    EXPECT_EQ(D.Boxes.Shown().last().ButtonTexts,
              (QStringList{DraftText::Restore, DraftText::DiscardButton}));
    // The pages' own displays follow as after typing.
    TfraDailyDosing& dosing = *D.NewEntry(again).fraDailyDosing;
    EXPECT_FALSE(dosing.Editing());
    EXPECT_EQ(dosing.edtCM[1]->text(), typed.DayMg[1]);
    EXPECT_EQ(D.NewEntry(again).memNCom->toPlainText(), typed.Comments);
    EXPECT_TRUE(again.fraExit->NoteShown());
    EXPECT_TRUE(again.fraExit->gbxDC->edtSigDC->text().isEmpty());
    EXPECT_TRUE(again.fraEnterInfo->fraComplications->Box(TComplicationBox::Minor)->isChecked());
    // The draft stays until the visit is filed, under its first start.
    Keeper(again).Flush();
    EXPECT_EQ(ReadBack(path).Started, onDisk.Started);
}

TEST_F(DraftWindowTest, AnOpenLettersInstructionsComeBackAsTyped) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraLetters& letters = *w.fraLetters;
    w.pcMain->setCurrentWidget(w.tsExit);
    D.PlusDays(w, 14);
    D.Exit(w).btnCVisit->click();
    ASSERT_TRUE(letters.LetterOpen());
    letters.rbMC->click();
    letters.ckbHold->click();
    QTest::keyClicks(letters.edtHDays, u"4"_s);
    ASSERT_TRUE(letters.btnCVL->isEnabled());
    const QString button = letters.btnCVL->text();
    const TVisitDraft typed = Keeper(w).Snapshot();
    const QString path = LeaveUnfiled(w);
    const QDateTime started = ReadBack(path).Started;

    TfrmPellinor& again = OpenAfter([&] {
        D.Boxes.Expect(DraftText::Caption, DraftText::Offer(started), Question, MsgBox::IdYes);
    });
    EXPECT_EQ(Content(Keeper(again).Snapshot()), Content(typed));
    TfraLetters& restored = *again.fraLetters;
    EXPECT_TRUE(restored.LetterOpen());
    EXPECT_TRUE(restored.ckbHold->isChecked());
    EXPECT_EQ(restored.edtHDays->text(), u"4"_s);
    EXPECT_EQ(restored.btnCVL->text(), button);
    // The letter itself took the days as typed: its text holds them.
    restored.btnCVL->click();
    EXPECT_TRUE(restored.memCL->toPlainText().contains(u"for the next 3 days"_s))
        << restored.memCL->toPlainText().toStdString();
}

TEST_F(DraftWindowTest, DiscardAsksFirstAndThenDeletesTheDraftAndItsSteps) {
    TfrmPellinor& w = Open(u"1001"_s);
    QTest::keyClicks(D.NewEntry(w).memNCom, u"to be dropped"_s);
    const QString path = LeaveUnfiled(w);
    QFile steps(DraftStepsPath(path));
    ASSERT_TRUE(steps.open(QIODevice::WriteOnly));
    steps.close();
    const QDateTime started = ReadBack(path).Started;

    // No to the confirmation goes back to the offer; the second time the draft goes.
    TfrmPellinor& again = OpenAfter([&] {
        for (int answer : {MsgBox::IdNo, MsgBox::IdYes}) {
            D.Boxes.Expect(DraftText::Caption, DraftText::Offer(started), Question, MsgBox::IdNo);
            D.Boxes.Expect(DraftText::DiscardCaption, DraftText::Discard,
                           MsgBox::IconWarning | MsgBox::YesNo, answer);
        }
    });
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(DraftStepsPath(path)));
    EXPECT_TRUE(D.NewEntry(again).memNCom->toPlainText().isEmpty());
    // Nothing typed since: the next window offers nothing.
    Close();
    Open(u"1001"_s);
}

TEST_F(DraftWindowTest, AFiledVisitLeavesNoDraft) {
    TfrmPellinor& w = Open(u"1001"_s);
    D.NewEntry(w).memNCom->setPlainText(u"Filed today."_s);
    D.PlusDays(w, 14);
    D.Exit(w).rbSoffice->click();
    Keeper(w).Flush();
    const QString path = Keeper(w).Path();
    ASSERT_TRUE(QFile::exists(path));
    D.ExpectUnchangedDateAnswered(w);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    D.Exit(w).btnComp->click();
    ASSERT_TRUE(Ended());
    EXPECT_FALSE(QFile::exists(path));
    Close();
    EXPECT_FALSE(QFile::exists(path));
    // The next window offers nothing.
    Open(u"1001"_s);
}

TEST_F(DraftWindowTest, ADraftOlderThanTheRecordSaysWhatWasFiledSince) {
    // A visit left unfiled here...
    TfrmPellinor& w = Open(u"1001"_s);
    QTest::keyClicks(D.NewEntry(w).memNCom, u"left behind"_s);
    const QString path = LeaveUnfiled(w);
    const QByteArray left = ReadBytes(path);
    const TVisitDraft draft = ReadBack(path);

    // ...while another visit is filed, say from another workstation of the same user.
    TfrmPellinor& other = OpenAfter([&] {
        D.Boxes.Expect(DraftText::Caption, DraftText::Offer(draft.Started), Question, MsgBox::IdNo);
        D.Boxes.Expect(DraftText::DiscardCaption, DraftText::Discard,
                       MsgBox::IconWarning | MsgBox::YesNo, MsgBox::IdYes);
    });
    TfraOutsideLab& lab = D.OutsideLab(other);
    lab.edtNewInr->setText(u"3.1"_s);
    lab.dtpINR->setDate(Today());
    lab.edtLoc->setText(u"NORTHFIELD LAB"_s);
    lab.btnINRClose->click();
    D.NewEntry(other).memNCom->setPlainText(u"Filed elsewhere."_s);
    D.PlusDays(other, 14);
    D.Exit(other).rbSoffice->click();
    D.ExpectUnchangedDateAnswered(other);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    D.Exit(other).btnComp->click();
    ASSERT_TRUE(Ended());
    Close();

    // The first draft is found again: the offer names the entry filed since.
    ASSERT_TRUE(WriteDraftFile(path, left));
    const QString since = TVisitEntry::DateText(Today()) + u"  INR 3.1"_s;
    TfrmPellinor& again = OpenAfter([&] {
        D.Boxes.Expect(DraftText::Caption, DraftText::OfferChanged(draft.Started, {since}),
                       Question, MsgBox::IdYes);
    });
    EXPECT_EQ(D.NewEntry(again).memNCom->toPlainText(), u"left behind"_s);
    // Seen and restored: the draft now stands on the record as it is.
    Keeper(again).Flush();
    EXPECT_EQ(ReadBack(path).Record, FingerprintOf(again.Session().Flowsheet));
}

TEST_F(DraftWindowTest, TheClosingsAnswerAboutTheNoteEndsTheVisitAndItsDraft) {
    TfrmPellinor& w = Open(u"1001"_s);
    const QString path = WithCreatedNote(w, u"with a note"_s);
    ASSERT_FALSE(w.Session().NoteId.isEmpty());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(ReadBytes(path).contains("DEMOSIG1"));
    // Restored, the draft would open a second note beside the one filed now.
    D.Boxes.Expect(ClosingText::FileNoteCaption, ClosingText::FileNote, Question, MsgBox::IdYes);
    Close();
    EXPECT_FALSE(QFile::exists(path));
    Open(u"1001"_s);
}

TEST_F(DraftWindowTest, ANoteCreatedBeforeACrashIsNotOpenedASecondTime) {
    TfrmPellinor& w = Open(u"1001"_s);
    const QString path = WithCreatedNote(w, u"before the crash"_s);
    ASSERT_FALSE(w.Session().NoteId.isEmpty());
    // The program goes without its closing, as in a crash.
    FWindow.reset();
    ShutdownCallLayer();
    const TVisitDraft draft = ReadBack(path);
    EXPECT_EQ(draft.Note, TDraftNote::None);

    TfrmPellinor& again = OpenAfter([&] {
        D.Boxes.Expect(DraftText::Caption, DraftText::Offer(draft.Started), Question,
                       MsgBox::IdYes);
    });
    EXPECT_EQ(D.NewEntry(again).memNCom->toPlainText(), u"before the crash"_s);
    EXPECT_FALSE(again.fraExit->NoteShown());
}

TEST_F(DraftWindowTest, ADamagedDraftIsReportedAndSetAside) {
    TfrmPellinor& w = Open(u"1001"_s);
    QTest::keyClicks(D.NewEntry(w).memNCom, u"x"_s);
    const QString path = LeaveUnfiled(w);
    ASSERT_TRUE(WriteDraftFile(path, ReadBytes(path).left(40)));
    TfrmPellinor& again = OpenAfter([&] {
        D.Boxes.ExpectContaining(DraftText::Caption, u"could not be read"_s,
                                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    });
    EXPECT_TRUE(D.NewEntry(again).memNCom->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + u".refused"_s));
}

// The text draft_typer has typed after `count` characters.
QString TypedText(qsizetype count) {
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += QChar(char16_t(u'a' + i % 26));
    return text;
}

qint64 MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST_F(DraftWindowTest, AKilledProgramLosesAtMostTheLast100msOfTyping) {
    QTemporaryDir home;
    const QString drafts = home.filePath(u"drafts"_s);
    QProcess typer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    typer.setProcessEnvironment(env);
    typer.start(TestEnv::BinDir() + u"/draft_typer"_s,
                {u"127.0.0.1"_s, QString::number(FServer.Port()), u"1001"_s, drafts});
    ASSERT_TRUE(typer.waitForStarted());

    // "typed COUNT MS" lines: when each character was typed.
    QList<std::pair<qsizetype, qint64>> typed;
    QByteArray pending;
    const auto take = [&] {
        pending += typer.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QList<QByteArray> parts = pending.left(end).split(' ');
            if (parts.size() == 3 && parts[0] == "typed")
                typed.append({parts[1].toLongLong(), parts[2].toLongLong()});
        }
    };
    while (typed.size() < 120) {
        ASSERT_TRUE(typer.waitForReadyRead(60000)) << typer.readAllStandardError().toStdString();
        take();
    }
    const qint64 killedAt = MonotonicMs();
    ::kill(pid_t(typer.processId()), SIGKILL);
    ASSERT_TRUE(typer.waitForFinished(60000));
    take();

    const QStringList files = QDir(drafts).entryList({u"*.draft"_s}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const TVisitDraft draft = ReadBack(QDir(drafts).filePath(files[0]));
    const QString comments = draft.Comments;
    // What is there is what was typed, in order...
    EXPECT_EQ(comments, TypedText(comments.size()));
    EXPECT_LE(comments.size(), typed.last().first);
    // ...and it holds every character typed up to 100 ms before the kill.
    qsizetype required = 0;
    for (const auto& [count, at] : typed)
        if (at <= killedAt - 100) required = count;
    EXPECT_GT(required, 0);
    EXPECT_GE(comments.size(), required)
        << "lost " << (typed.last().first - comments.size()) << " of " << typed.last().first;
}

} // namespace

namespace {

// A filing refused half-way in the real window: the program is closed, the server comes back
// without the fault, the visit is restored from its draft and completed again. The steps filed
// the first time are not filed again (one order, one encounter, one record write-back), the
// refused entry is filed once, and the draft and its steps are gone.
class DraftResumeWindowTest : public DraftWindowTest {
protected:
    void SetUp() override {
        FServerArguments << u"--fault-error"_s << u"KXPL1 COMPTEST"_s;
        DraftWindowTest::SetUp();
    }
    int Calls(const QString& procedure) const {
        int n = 0;
        for (const TJournalCall& call : ReadJournal(FServer.JournalPath()))
            n += call.Procedure == procedure;
        return n;
    }
};

TEST_F(DraftResumeWindowTest, ARestoredVisitFilesOnlyTheStepsNotFiledBefore) {
    TfrmPellinor& w = Open(u"1001"_s);
    D.NewEntry(w).memNCom->setPlainText(u"Filed in two goes."_s);
    D.PlusDays(w, 14);
    D.Exit(w).rbSoffice->click();
    D.ExpectUnchangedDateAnswered(w);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    D.Boxes.ExpectContaining(QApplication::applicationDisplayName(), u"KXPL1 COMPTEST"_s,
                             MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    D.Exit(w).btnComp->click();
    D.Boxes.Verify();
    const QString path = LeaveUnfiled(w);
    ASSERT_TRUE(QFile::exists(DraftStepsPath(path)));
    const TVisitDraft draft = ReadBack(path);
    const QStringList once{u"KXPL ORDER"_s, u"KXPLX EVXSET"_s, u"KXPL1 ADDTOP"_s};
    for (const QString& procedure : once)
        EXPECT_EQ(Calls(procedure), 1) << procedure.toStdString();

    const int port = FServer.Port();
    ASSERT_TRUE(
        FServer.Start({u"--port"_s, QString::number(port), u"--journal"_s, FServer.JournalPath()}))
        << FServer.StandardError().toStdString();
    TfrmPellinor& again = OpenAfter([&] {
        D.Boxes.Expect(DraftText::Caption, DraftText::Offer(draft.Started), Question,
                       MsgBox::IdYes);
    });
    EXPECT_EQ(D.NewEntry(again).memNCom->toPlainText(), u"Filed in two goes."_s);
    // The checks compare with the appointment planned when the filing began, not with the one
    // its record write-back filed: no "Draw Date Not Changed" this time.
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Exit(again).btnComp->click();
    D.Boxes.Verify();
    ASSERT_TRUE(Ended());
    for (const QString& procedure : once)
        EXPECT_EQ(Calls(procedure), 1) << procedure.toStdString() << " filed again";
    EXPECT_EQ(Calls(u"KXPL1 COMPTEST"_s), 2); // refused, then filed
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(DraftStepsPath(path)));
}

} // namespace
