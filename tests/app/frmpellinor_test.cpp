// The real main window against a real halden-server with the demo clinic: the window for the
// long-history patient with its record, the ending paths that never show it, activation and
// closing, the Edit menu's rules, Help's contents and the record's display effects.

#include "datetext.h"
#include "demographicspage.h"
#include "exitpage.h"
#include "haldenserverprocess.h"
#include "inactivitytimer.h"
#include "journalcalls.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "mainmenu.h"
#include "otherworkstation.h"
#include "preferencespage.h"
#include "recordwriteback.h"
#include "rpcbroker.h"
#include "startupcalls.h"
#include "testboxes.h"
#include "testenv.h"
#include "toppanel.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

template <typename T> T* Child(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST_F(WindowTest, OpensForTheLongHistoryPatientWithTheRecordShown) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(QStringLiteral("D=1001"));
    ASSERT_TRUE(w.StartupCompleted());
    EXPECT_EQ(w.FCreateProgress(), 99);
    // The list must equal the expected calls one for one and in order, so it is compared before
    // the test causes any further call.
    EXPECT_EQ(OurProcedures(), kStartupCalls);
    EXPECT_EQ(w.windowTitle(), u"Pellinor");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The expected texts below are largely taken from the session the window itself filled, so
    // they check that the controls match the record and not particular demo data.
    const TPatientSession& s = w.Session();
    EXPECT_EQ(Child<QLabel>(w, "lblPname")->text(), u"HALVORSEN,INGRID M ");
    EXPECT_EQ(Child<QLabel>(w, "lblSSN")->text(), u"666-12-1001");
    auto* site = Child<TKXComboBox>(w, "cbxSite");
    EXPECT_GE(site->ItemIndex(), 0);
    EXPECT_EQ(site->Text(), s.Clinic->ClinicName);
    EXPECT_EQ(Child<QComboBox>(w, "cbxINRGoal")->currentText(), s.Record.Goal);
    EXPECT_EQ(Child<TKXComboBox>(w, "cbxIndic")->Text(), s.Record.IndicationName);
    EXPECT_EQ(Child<QLabel>(w, "lblINRval")->text(), s.Labs.LastInrValue);
    EXPECT_EQ(Child<QLabel>(w, "lblINRdt")->text(), s.Labs.LastInrDate);
    EXPECT_EQ(Child<QLabel>(w, "lblSadr1")->text(), s.Contact.AddressLine(0));
    EXPECT_EQ(Child<QLabel>(w, "lblHfone")->text(), u"Home Phone: " + s.Contact.HomePhone + u' ');
    EXPECT_EQ(Child<QGroupBox>(w, "gbxHCT")->title(), s.Labs.HctGroupCaption());
    EXPECT_EQ(Child<QLabel>(w, "lblHCT")->text(), s.Labs.HctValue);
    EXPECT_EQ(Child<QPushButton>(w, "btnRemind")->text(), u"View &Reminder");
    // The Pt Preferences page shows the record.
    EXPECT_EQ(Child<QPlainTextEdit>(w, "memSpInE")->toPlainText(),
              s.Record.SpecialInstructions.join(u'\n'));
    EXPECT_EQ(Child<QPlainTextEdit>(w, "memRisk")->toPlainText(), s.Record.Risks.join(u'\n'));
    // Dates show in the fields' short form.
    const auto shortDate = [](const QString& text) {
        return ReadDateText(text).toString(QStringLiteral("MM/dd/yy"));
    };
    EXPECT_EQ(Child<QLineEdit>(w, "edtSDate")->text(), shortDate(s.Record.StartDate));
    EXPECT_EQ(Child<QLineEdit>(w, "edtODate")->text(), shortDate(s.Record.OrientationDate));
    EXPECT_EQ(Child<QLineEdit>(w, "edtDur")->text(), s.Record.Duration);
    EXPECT_EQ(Child<QCheckBox>(w, "ckbSA")->isChecked(), s.Record.SignedAgreementTicked());
    EXPECT_EQ(Child<QCheckBox>(w, "ckbMsg")->isChecked(), s.Record.MessageMachineTicked());
    EXPECT_EQ(Child<QCheckBox>(w, "ckbAMmeds")->isChecked(), s.Record.MorningMedsTicked());
    EXPECT_EQ(Child<QLineEdit>(w, "edtICD9")->text(), s.Record.IndicationCode);
    EXPECT_TRUE(Child<QPushButton>(w, "btnMAppt")->isEnabled());
    // Pages in order, Demographics in front; the programmer key shows "&Last Broker Call".
    QStringList pages;
    for (int i = 0; i < w.pcMain->count(); ++i)
        pages << w.pcMain->widget(i)->objectName();
    EXPECT_EQ(pages, (QStringList{QStringLiteral("tsDem"), QStringLiteral("tsUp"),
                                  QStringLiteral("tsFlow"), QStringLiteral("tsInfo"),
                                  QStringLiteral("tsExit"), QStringLiteral("tsSTAT")}));
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsDem);
    EXPECT_TRUE(w.mnuMain->mnuHelpLastBrokerCall->isVisible());
    EXPECT_TRUE(w.mnuMain->mnuHelpLastBrokerCall->isEnabled());

    // The reminder due today is announced at the first activation only.
    ASSERT_EQ(s.ReminderState, 2);
    boxes.ExpectContaining(QStringLiteral("Reminder"),
                           QStringLiteral("Anticoagulation Reminder message for HALVORSEN"),
                           MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    // State 2 is the state before the announcement. The box is set up once, so the second
    // FormActivate must raise none, and the state is then 1. The first activation also ends the
    // stay-on-top state that the window had after startup.
    w.FormActivate();
    boxes.Verify();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.FormActivate();
    EXPECT_EQ(s.ReminderState, 1);

    // Closing unlocks the chart.
    w.close();
    // The unlock is the last call of the session and carries only the patient, so the chart is
    // free for the next user.
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 UNLOCK");
    EXPECT_EQ(OurCalls().last().Params, QStringList{QStringLiteral("1001")});
}

TEST_F(WindowTest, ChartInUseShowsChartUnavailableAndNoWindow) {
    TOtherWorkstation other(*FServer);
    ASSERT_TRUE(other.Ready);
    // The other connection must hold the lock before the window starts, and "1" confirms that it
    // got it. Otherwise the window would open normally and the test would prove nothing.
    ASSERT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1001^102")), u"1");
    {
        TTestMessageBoxes boxes;
        boxes.Expect(
            QStringLiteral("Chart Unavailable"),
            QStringLiteral("Chart for HALVORSEN,INGRID M not accessible; in use by BRANDT,JONAS."),
            MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
        TfrmPellinor& w = Open(QStringLiteral("D=1001"));
        EXPECT_FALSE(w.StartupCompleted());
        EXPECT_EQ(w.StartupEnd(), TStartupEnd::ChartInUse);
        EXPECT_FALSE(w.isVisible());
        // Closing a window that never opened sends nothing.
        w.close();
    }
    // The window's own calls contain neither a lock nor an unlock: it never took the lock, so it
    // must not release the one the other user holds. The other workstation's calls are not in this
    // list.
    EXPECT_FALSE(OurProcedures().contains(QStringLiteral("KXPL1 LOCK")));
    EXPECT_FALSE(OurProcedures().contains(QStringLiteral("KXPL1 UNLOCK")));
    other.Call(QStringLiteral("KXPL1 UNLOCK"), QStringLiteral("1001"));
}

TEST_F(WindowTest, DeclinedNewPatientEndsSilently) {
    TTestMessageBoxes boxes;
    ExpectNewPatientQuestion(boxes, MsgBox::IdNo);
    TfrmPellinor& w = Open(QStringLiteral("D=1002"));
    EXPECT_FALSE(w.StartupCompleted());
    EXPECT_EQ(w.StartupEnd(), TStartupEnd::DeclinedNewPatient);
    w.close();
    // The complete list of calls: the refusal ends startup before the lock, and closing adds no
    // unlock.
    EXPECT_EQ(OurProcedures(),
              (QStringList{QStringLiteral("KXPL PATIENT"), QStringLiteral("KXPL1 PTCHECK")}));
}

TEST_F(WindowTest, NoPatientEndsWithItsMessage) {
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("No Patient Selected"),
                 QStringLiteral("No patient selected in your name.\r\nPlease sign into Tollan and "
                                "then activate this tool."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(Open(QStringLiteral("d=9999")).StartupCompleted());
}

// The endings a server's answer decides, in the window as the program builds it: the box, the
// ending, no window, and the chart free for the next user. Each case runs its own server.
struct TWindowEnding {
    const char* Name;
    QStringList Faults;
    QString Codes;
    QString Caption;
    TStartupEnd End;
};

// googletest finds this overload through the type's namespace and prints the case by its name
// instead of its raw bytes.
void PrintTo(const TWindowEnding& c, std::ostream* os) {
    *os << c.Name;
}

class WindowEndingTest : public ::testing::TestWithParam<TWindowEnding> {
protected:
    // These cases do not use WindowTest's set-up: they build the server and the window themselves.
    // The timer and the call layer are not owned by either, so they are shut down here before the
    // next case starts a new server.
    void TearDown() override {
        StopTimeoutTimer();
        ShutdownCallLayer();
    }
};

TEST_P(WindowEndingTest, ShowsItsBoxAndNeverTheWindow) {
    const TWindowEnding& c = GetParam();
    // Declared outside the inner block, so the server is still running when the window has gone
    // and the second workstation connects.
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo(c.Faults)) << server.StandardError().toStdString();
    {
        TTestMessageBoxes boxes;
        boxes.ExpectContaining(c.Caption, QString(), MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
        // The window runs its startup, sign-in included, inside its constructor. The codes and the
        // expected box must therefore be in place before it is built, and the box can be verified
        // right after.
        ProvideBroker().AccessVerifyCodes = c.Codes;
        TfrmPellinor w({QStringLiteral("S=127.0.0.1"),
                        QStringLiteral("P=") + QString::number(server.Port()),
                        QStringLiteral("D=1001")});
        boxes.Verify();
        EXPECT_FALSE(w.StartupCompleted());
        // The ending tells apart what the caption cannot: "Error" and "Configuration Required"
        // each stand for two of the cases.
        EXPECT_EQ(w.StartupEnd(), c.End);
        EXPECT_FALSE(w.isVisible());
        w.close();
    }
    // A second connection asks for the same chart and must get it, after the window has been
    // destroyed. For the server error after the lock this shows that startup gave the lock back
    // although no window opened.
    TOtherWorkstation other(server);
    ASSERT_TRUE(other.Ready);
    EXPECT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1001^102")), u"1");
}

const QString kDemoCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");

// The first case fails at sign-in through a wrong code; the others sign in and get one faulty
// answer. "KXPL1 PTCHECK=99" replaces the answer to that call with 99, and "KXPLSET GET=" replaces
// it with nothing. The last argument turns each Name into part of the test's name, so names must
// be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Endings, WindowEndingTest,
    ::testing::Values(
        TWindowEnding{"Connection",
                      {},
                      QStringLiteral("PLN1DEMO;NOT-THE-CODE"),
                      QStringLiteral("Error"),
                      TStartupEnd::Connection},
        TWindowEnding{"ParametersMissing",
                      {QStringLiteral("--fault-answer"), QStringLiteral("KXPL1 PTCHECK=99")},
                      kDemoCodes,
                      QStringLiteral("Configuration Required"),
                      TStartupEnd::ParametersMissing},
        TWindowEnding{"ConfigurationMissing",
                      {QStringLiteral("--fault-answer"), QStringLiteral("KXPLSET GET=")},
                      kDemoCodes,
                      QStringLiteral("Configuration Required"),
                      TStartupEnd::ConfigurationMissing},
        TWindowEnding{"ServerErrorAfterTheLock",
                      {QStringLiteral("--fault-error"), QStringLiteral("KXPL1 FLOWTT")},
                      kDemoCodes,
                      QStringLiteral("Error"),
                      TStartupEnd::ServerError}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(WindowTest, EditMenuFollowsTheFocusedControl) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(QStringLiteral("D=1001"));
    ASSERT_TRUE(w.StartupCompleted());
    boxes.ExpectContaining(QStringLiteral("Reminder"), QString(),
                           MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    w.show();
    w.FormActivate();
    // Only the active window has a focused widget, and only the page in front can give it to its
    // fields. Without both steps the setFocus calls in the cases would not take effect.
    QApplication::setActiveWindow(&w);
    w.pcMain->setCurrentWidget(w.tsUp);
    auto* duration = Child<QLineEdit>(w, "edtDur");
    auto* memo = Child<QPlainTextEdit>(w, "memSpInE");
    auto* code = Child<QLineEdit>(w, "edtICD9"); // read-only
    auto* site = Child<TKXComboBox>(w, "cbxSite");
    duration->clear();
    QTest::keyClicks(duration, QStringLiteral("6 months")); // typed, so there is something to undo
    // setPlainText clears the undo history, which is why the memo case expects Undo to be off
    // while the typed-in line edit has it on.
    memo->setPlainText(QStringLiteral("Call after 3 PM"));

    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        bool Clipboard;
        bool Undo, Cut, Copy, Paste;
    };
    // In the last case a line edit has the focus and a selection, yet no item is enabled: it
    // belongs to a TKXComboBox, so being a line edit is not enough.
    const QList<TCase> cases{
        {"edit with a selection",
         [&] {
             duration->setFocus();
             duration->selectAll();
         },
         true, true, true, true, true},
        {"edit without selection",
         [&] {
             duration->setFocus();
             duration->deselect();
         },
         true, true, false, false, true},
        {"edit, empty clipboard",
         [&] {
             duration->setFocus();
             duration->deselect();
         },
         false, true, false, false, false},
        {"memo with a selection",
         [&] {
             memo->setFocus();
             memo->selectAll();
         },
         true, false, true, true, true},
        {"read-only edit",
         [&] {
             code->setFocus();
             code->selectAll();
         },
         true, false, true, true, false},
        {"a choice is no edit control",
         [&] {
             site->Edit()->setFocus();
             site->Edit()->selectAll();
         },
         true, false, false, false, false},
    };
    for (const TCase& c : cases) {
        QGuiApplication::clipboard()->setText(c.Clipboard ? QStringLiteral("pasted") : QString());
        c.Prepare();
        // The items are brought up to date when the menu is about to show. Emitting the signal
        // does this without opening a popup, and it must follow the clipboard and focus changes or
        // the items would show the previous case's state.
        emit w.mnuMain->mnuEdit->aboutToShow();
        EXPECT_EQ(w.mnuMain->mnuEditUndo->isEnabled(), c.Undo) << c.Name;
        EXPECT_EQ(w.mnuMain->mnuEditCut->isEnabled(), c.Cut) << c.Name;
        EXPECT_EQ(w.mnuMain->mnuEditCopy->isEnabled(), c.Copy) << c.Name;
        EXPECT_EQ(w.mnuMain->mnuEditPaste->isEnabled(), c.Paste) << c.Name;
    }
    // Paste replaces the remembered edit's selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("12 months"));
    duration->setFocus();
    duration->selectAll();
    // The signal makes the menu note the focused edit, so focus and selection come first. The
    // paste over the selection counts as one step, and a single Undo turns "12 months" back into
    // "6 months".
    emit w.mnuMain->mnuEdit->aboutToShow();
    w.mnuMain->mnuEditPaste->trigger();
    EXPECT_EQ(duration->text(), u"12 months");
    w.mnuMain->mnuEditUndo->trigger();
    EXPECT_EQ(duration->text(), u"6 months");
}

TEST_F(WindowTest, UserWithoutTheProgrammerKeyHasNoLastBrokerCall) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(QStringLiteral("D=1001"), QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    ASSERT_TRUE(w.StartupCompleted());
    EXPECT_FALSE(w.mnuMain->mnuHelpLastBrokerCall->isVisible());
    EXPECT_FALSE(w.mnuMain->mnuHelpLastBrokerCall->isEnabled());
}

// Stands in for the desktop's viewer: file URLs opened through QDesktopServices come here.
class THelpViewer : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the handler by its slot name, so Open has to be a slot and the class
    // needs Q_OBJECT, with the .moc include at the end of the file. The destructor removes the
    // handler, so no URL can be sent to a destroyed object.
    THelpViewer() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~THelpViewer() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened << url; }
};

TEST_F(WindowTest, HelpContentsOpensTheHelpFileFromTheProgramsFolder) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(QStringLiteral("D=1001"));
    ASSERT_TRUE(w.StartupCompleted());
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process and the help item changes it. The guard puts
    // it back even when an ASSERT or the skip leaves the test early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString folder = QCoreApplication::applicationDirPath();
    const QString file = folder + QStringLiteral("/Pellinor_help_file.chm");
    {
        THelpViewer viewer;
        w.mnuMain->mnuHelpContents->trigger();
        EXPECT_EQ(viewer.Opened, QList<QUrl>{QUrl::fromLocalFile(file)});
        EXPECT_EQ(QDir::currentPath(), folder);
    }

    // Nothing on the offscreen platform opens documents: the user is told instead of left waiting.
    if (QGuiApplication::platformName() != u"offscreen")
        GTEST_SKIP() << "needs a platform without a viewer";
    // The first half left the program's folder current, so the test moves away again; otherwise
    // the last check would hold without the item doing anything.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    boxes.Expect(QStringLiteral("Help"),
                 QStringLiteral("The help file ") + file + QStringLiteral(" could not be opened."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    w.mnuMain->mnuHelpContents->trigger();
    boxes.Verify();
    EXPECT_EQ(QDir::currentPath(), folder);
}

TEST_F(WindowTest, DischargedPatientShowsInactiveAndNoNextDraw) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(QStringLiteral("D=1004"));
    ASSERT_TRUE(w.StartupCompleted());
    EXPECT_EQ(Child<QLabel>(w, "lblComplex")->text(), u"Inactive Patient");
    // isHidden reports the widget's own setting. isVisible would also be false for a widget whose
    // page is behind another tab or whose window is not shown.
    EXPECT_FALSE(Child<QLabel>(w, "lblComplex")->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(w, "ckbDC")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(w, "rbStand")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(w, "rbComp")->isChecked());
    EXPECT_TRUE(Child<QGroupBox>(w, "gbxReturnForINR")->isHidden());
    EXPECT_FALSE(Child<QPushButton>(w, "btnMAppt")->isEnabled());
}

TEST_F(WindowTest, AWriteBackWithoutTheBridgingDialogOpenedKeepsTheStoredComments) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(QStringLiteral("D=1001"));
    ASSERT_TRUE(w.StartupCompleted());
    const QStringList stored = w.Session().Record.BridgingComments;
    // An empty list would make the comparisons below succeed even if the comments were lost.
    ASSERT_FALSE(stored.isEmpty());
    TAddTopInput in = RecordWriteBack(w.Session());
    // Emptied on purpose, so that the comments can come back only through FillBridging, which has
    // to supply the stored ones when the dialog was not opened.
    in.BridgingComments.clear();
    w.fraPreferences->FillBridging(in);
    EXPECT_EQ(in.BridgingComments, stored);
    SendAddTop(TAddTopList(in));

    // Reads the record back from the server into a new session, so the last check sees what was
    // stored and not what this window still holds. Results has to be read before another call
    // replaces it.
    CallRemote(QStringLiteral("KXPL1 ACDATA"),
               {w.Session().PatientId, w.Session().EncounterDateTime});
    TPatientSession again;
    again.ReadRecord(ProvideBroker().Results.toStringList(), QDate::currentDate());
    EXPECT_EQ(again.Record.BridgingComments, stored);
}

TEST_F(WindowTest, TemporaryBadAddressAndDrawRestrictionsShow) {
    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("Bad Address Indicator"),
        QStringLiteral(
            "Patient has a 'Bad Address Indicator' flag.\r\nPlease confirm his/her contact "
            "information and\r\ncorrect it if necessary."),
        MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    TfrmPellinor& w = Open(QStringLiteral("D=1005"));
    ASSERT_TRUE(w.StartupCompleted());
    EXPECT_EQ(Child<QGroupBox>(w, "gbxContactInfo")->title(), u"TEMPORARY address:");
    EXPECT_FALSE(Child<QLabel>(w, "lblComplex")->isHidden());
    EXPECT_EQ(Child<QLabel>(w, "lblComplex")->text(), u"Complex Patient");
    EXPECT_TRUE(Child<QRadioButton>(w, "rbComp")->isChecked());
    // The label puts a space in front of each day, hence the leading one. The two days must match
    // the ticked boxes, ckbT and ckbTh, with ckbM left clear.
    EXPECT_EQ(Child<QLabel>(w, "lblNoDraw")->text(), u" Tues Thur");
    EXPECT_FALSE(Child<QGroupBox>(w, "pnlNoDraw")->isHidden());
    EXPECT_EQ(Child<QPushButton>(w, "btnROK")->text(), u"&Revise");
    EXPECT_TRUE(Child<QCheckBox>(w, "ckbT")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(w, "ckbTh")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(w, "ckbM")->isChecked());
}

} // namespace

#include "frmpellinor_test.moc"
