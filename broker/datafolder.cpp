/*
 * Derives the data path from the executable's own location: from Qt once an application object
 * exists, otherwise through Linux's /proc/self/exe link.
 */
#include "datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString SharedDataFolder() {
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/pellinor"));
}
