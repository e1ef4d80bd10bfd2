/*
 * Reads the screenshot switch from the command line and renders the window's pages to PNG files.
 * RenderScreenshots makes the folder, shows the window and calls RenderPages once at natural and
 * once at minimum size; RenderPages walks the tabs and passes each picture to Save under a name
 * from ScreenshotFile. The first failure stops the run, since each step hands false back to its
 * caller.
 */
#include "screenshots.h"

#include "frmpellinor.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

namespace {

// In tab order: RenderPages pairs them with pcMain by index, and a tab past the end gets its
// number as name, the seventh being "7".
const char* const kPageNames[] = {"demographics", "preferences", "flowsheet",
                                  "enterinfo",    "exit",        "utilities"};

bool Save(TfrmPellinor& window, const QString& file) {
    // Pending layout and paint events must run before the grab, or the picture could show an
    // unfinished page.
    QApplication::processEvents();
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(file), window.width(), window.height());
    return true;
}

// Every page of the window at its present size; the Enter Information page once as it opens and
// once more with each of its other pages in front.
bool RenderPages(TfrmPellinor& window, const QString& folder, bool minimum) {
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    QTabWidget* pages = window.pcMain;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        const QString name =
            i < int(std::size(kPageNames)) ? QLatin1String(kPageNames[i]) : QString::number(i + 1);
        if (!Save(window, ScreenshotFile(folder, i, name, minimum, scale))) return false;
        auto* inner = pages->widget(i)->findChild<QTabWidget*>();
        if (!inner) continue;
        const int opened = inner->currentIndex();
        for (int k = 0; k < inner->count(); ++k) {
            // The opened page is already in the first picture, and hidden tabs are left out.
            if (k == opened || !inner->isTabVisible(k)) continue;
            inner->setCurrentIndex(k);
            const QString sub = name + u'-' + inner->widget(k)->objectName().toLower();
            if (!Save(window, ScreenshotFile(folder, i, sub, minimum, scale))) return false;
        }
        // The second pass takes the page in front as the opened one, so it is put back.
        inner->setCurrentIndex(opened);
    }
    pages->setCurrentIndex(0);
    QApplication::processEvents();
    return true;
}

} // namespace

TScreenshotRequest ScreenshotRequest(const QStringList& arguments) {
    TScreenshotRequest r;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--screenshots") {
            r.Requested = true;
            // The switch takes the next argument whatever it is; as the last argument it yields an
            // empty folder, replaced by the default below.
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

QString ScreenshotFile(const QString& folder, int index, const QString& page, bool minimum,
                       const QString& scale) {
    const QString suffix =
        scale.isEmpty() || scale == u"1" ? QString() : QStringLiteral("@") + scale;
    return QDir(folder).filePath(
        QStringLiteral("%1-%2%3%4.png")
            .arg(index + 1, 2, 10, QLatin1Char('0'))
            .arg(page, minimum ? QStringLiteral("-min") : QString(), suffix));
}

bool RenderScreenshots(TfrmPellinor& window, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return false;
    }
    window.resize(window.sizeHint().expandedTo(QSize(1000, 700)));
    window.show();
    if (!RenderPages(window, folder, false)) return false;
    // The layout holds the window at its least size; asking for less gives exactly that.
    window.layout()->activate();
    window.resize(window.minimumSize());
    return RenderPages(window, folder, true);
}
