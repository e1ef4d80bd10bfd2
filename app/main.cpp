// The program: --help and --version answered on standard output before anything else, then splash,
// title and help file, the message box and broker dialogs of the desktop,
// the main window (whose creation is the start-up), then the message loop. A start-up that ended
// the run leaves without ever showing the window.

#include "brokersettings.h"
#include "brokerui.h"
#include "commandline.h"
#include "exceptions.h"
#include "firstpaint.h"
#include "frmpellinor.h"
#include "frmsplash.h"
#include "inactivitytimer.h"
#include "kxnet.h"
#include "lexicondialog.h"
#include "lexiconlookup.h"
#include "logowidget.h"
#include "messagebox.h"
#include "messageboxui.h"
#include "pellinorapplication.h"
#include "rpcbroker.h"
#include "rpcconfig.h"
#include "screenreader.h"
#include "screenshots.h"
#include "terminationsignals.h"
#include "timetrace.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // Before the application object: printing needs no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto text = InformationRequest(arguments)) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return 0;
    }
    TimeTrace::Mark("main");
    // The process list is read while the toolkit starts and the window is built.
    StartScreenReaderCheck();
    TPellinorApplication app(argc, argv);
    TimeTrace::Mark("application");
    QApplication::setApplicationVersion(QStringLiteral(PELLINOR_VERSION));
    // The desktop entry's name, so the shell matches the window with it, and the same logo.
    QGuiApplication::setDesktopFileName(QStringLiteral("pellinor"));
    QApplication::setWindowIcon(PellinorLogoIcon());
    // A logout or kill closes the window in order: chart unlocked, goodbye said.
    TTerminationSignals terminationSignals;
    ShowSplash();
    TimeTrace::Mark("splash");
    TfrmPellinor::SetApplicationTitle();
    const TScreenshotRequest shots = ScreenshotRequest(QCoreApplication::arguments().mid(1));
    // Rendering pages unattended: boxes go to standard error and the sign-on takes the codes.
    if (!shots.Requested) {
        InstallWidgetMessageBox();
        InstallWidgetBrokerUi();
    }
    SetServerChooser([]() -> std::optional<TServerChoice> {
        QString s, p, u;
        if (ChooseServer(&s, &p, &u) != 1) return std::nullopt;
        return TServerChoice{s, p, u};
    });
    try {
        LoadBrokerSettings();
    } catch (const Exception& e) {
        CloseSplash();
        TopMessageBox(e.Message(), QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
        return 2;
    }

    if (shots.Requested) ProvideBroker().AccessVerifyCodes = ScreenshotCodes();
    // The indication "Other" looks the diagnosis up in the server's lexicon.
    SetLexiconDialog(RunLexiconDialog);

    TimeTrace::Mark("settings");
    auto window = std::make_unique<TfrmPellinor>(shots.Arguments);
    TimeTrace::Mark("window");
    CloseSplash();
    int rc = 0;
    if (!window->StartupCompleted() || TerminationRequested()) {
        rc = window->StartupEnd() == TStartupEnd::DeclinedNewPatient ? 0 : 1;
    } else if (shots.Requested) {
        rc = RenderScreenshots(*window, shots.Folder) ? 0 : 1;
        window->close();
    } else {
        MarkFirstPaint(*window);
        window->show();
        window->raise();
        window->activateWindow();
        TimeTrace::Mark("shown");
        rc = app.exec();
    }
    window.reset();
    StopTimeoutTimer();
    ShutdownCallLayer();
    return rc;
}
