// draft_typer HOST PORT PATIENT DRAFTS: the real window for PATIENT, offscreen and signed on with
// the demo clinician's codes, keeps its draft in DRAFTS; once it is shown it types one
// character into the entry's comments every few milliseconds, as a user would, and after each
// prints "typed COUNT MONOTONIC-MS" so the test that kills it knows what was typed when. It
// never ends by itself.

#include "draftstore.h"
#include "enterinfopage.h"
#include "frmpellinor.h"
#include "kxnet.h"
#include "newentrypage.h"
#include "rpcbroker.h"
#include "screenreader.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: draft_typer HOST PORT PATIENT DRAFTS\n");
        return 2;
    }
    SetDraftFolder(args[4]);
    SetScreenReaderRunningForTesting(false);
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    TfrmPellinor w({QStringLiteral("S=") + args[1], QStringLiteral("P=") + args[2],
                    QStringLiteral("D=") + args[3]});
    if (!w.StartupCompleted()) return 1;
    w.show();
    w.FormActivate();
    QPlainTextEdit* memo = w.fraEnterInfo->fraNewEntry->memNCom;
    memo->setFocus();
    int typed = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        // The letters cycle so every position can be checked.
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QString(QChar(char16_t(u'a' + typed % 26))));
        ++typed;
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        std::printf("typed %d %lld\n", typed, static_cast<long long>(now.count()));
        std::fflush(stdout);
    });
    typing.start(4);
    return app.exec();
}
