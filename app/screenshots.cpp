#include "screenshots.h"

#include "frmpellinor.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

TScreenshotRequest ScreenshotRequest(const QStringList& arguments) {
    TScreenshotRequest r;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--screenshots") {
            r.Requested = true;
            r.Folder = arguments.value(++i);
        } else {
            r.Arguments << arguments[i];
        }
    }
    if (r.Requested && r.Folder.isEmpty()) r.Folder = QStringLiteral("build/screenshots");
    return r;
}

QString ScreenshotCodes() {
    const QString access = qEnvironmentVariable("HALDEN_ACCESS");
    const QString verify = qEnvironmentVariable("HALDEN_VERIFY");
    return access.isEmpty() || verify.isEmpty() ? QString() : access + u';' + verify;
}

bool RenderScreenshots(TfrmPellinor& window, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return false;
    }
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString suffix = scale.isEmpty() || scale == u"1" ? QString() : QStringLiteral("@") + scale;
    static const char* const names[] = {"demographics", "preferences", "flowsheet", "enterinfo", "exit", "utilities"};
    QTabWidget* pages = window.pcMain;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QString name = i < 6 ? QLatin1String(names[i]) : QString::number(i);
        const QString file =
            QDir(folder).filePath(QStringLiteral("%1-%2%3.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(name, suffix));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
    }
    pages->setCurrentIndex(0);
    return true;
}
