// pellinor-icons FOLDER SIDE...: writes the program's logo as FOLDER/SIDExSIDE/apps/pellinor.png
// for each side, the freedesktop icon theme's layout. Run by the build, so the installed icons are
// drawn by the same code as the window's logo.

#include "logowidget.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: pellinor-icons FOLDER SIDE...\n", stderr);
        return 2;
    }
    for (const QString& text : args.mid(1)) {
        bool ok = false;
        const int side = text.toInt(&ok);
        if (!ok || side < 8 || side > 1024) {
            std::fprintf(stderr, "pellinor-icons: bad side \"%s\"\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.first()).arg(side);
        const QString file = folder + QStringLiteral("/pellinor.png");
        if (!QDir().mkpath(folder) || !PellinorLogoImage(side).save(file, "PNG")) {
            std::fprintf(stderr, "pellinor-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
