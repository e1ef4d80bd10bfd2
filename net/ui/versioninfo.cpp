/*
 * Serves version texts compiled in through version.h and a link time taken from a function that
 * the link may or may not supply. VersionValue first checks that the path is the running program
 * and then shares the table behind ProgramVersionValue.
 */
#include "versioninfo.h"

#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

// Written and compiled at each link of a stamped program. A weak reference, so a program linked
// without the stamp (a test of something else) links and reads as having no link time.
#if defined(_MSC_VER)
extern "C" long long PellinorLinkTime();
// The linker puts this in place of PellinorLinkTime when nothing defines that; LinkDateTime turns
// the 0 into an invalid time.
extern "C" long long PellinorNoLinkTime() {
    return 0;
}
#pragma comment(linker, "/alternatename:PellinorLinkTime=PellinorNoLinkTime")
#else
// A weak function that nothing defines has a null address, so it must be tested before it is
// called.
extern "C" long long PellinorLinkTime() __attribute__((weak));
#endif

namespace {

const QHash<QString, QString>& Values() {
    // Built on the first call, which C++ guards against concurrent callers, and only read
    // afterwards.
    static const QHash<QString, QString> values{
        {QStringLiteral("FileVersion"), QStringLiteral(PELLINOR_FILE_VERSION)},
        {QStringLiteral("ProductVersion"), QStringLiteral(PELLINOR_PRODUCT_VERSION)},
        {QStringLiteral("CompanyName"), QStringLiteral(PELLINOR_COMPANY_NAME)},
        {QStringLiteral("ProductName"), QStringLiteral(PELLINOR_PRODUCT_NAME)},
        {QStringLiteral("FileDescription"), QStringLiteral(PELLINOR_FILE_DESCRIPTION)},
        {QStringLiteral("Comments"), QStringLiteral(PELLINOR_COMMENTS)},
        {QStringLiteral("LegalCopyright"), QString::fromUtf8(PELLINOR_LEGAL_COPYRIGHT)},
        {QStringLiteral("InternalName"), QStringLiteral(PELLINOR_INTERNAL_NAME)},
        {QStringLiteral("OriginalFilename"), QStringLiteral(PELLINOR_ORIGINAL_FILENAME)},
    };
    return values;
}

bool IsRunningProgram(const QString& path) {
    const QString program = QCoreApplication::applicationFilePath();
    if (path.isEmpty() || program.isEmpty()) return false;
    const QFileInfo a(path), b(program);
    // Canonical paths resolve links and relative parts, so different spellings of one file compare
    // equal. A file that does not exist gives an empty path, and the test below keeps two of those
    // from matching.
    const QString ca = a.canonicalFilePath(), cb = b.canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

QString VersionValue(const QString& path, const QString& key) {
    return IsRunningProgram(path) ? ProgramVersionValue(key) : QString();
}

QString ProgramVersionValue(const QString& key) {
    return Values().value(key);
}

QDateTime LinkDateTime() {
#if !defined(_MSC_VER)
    if (!PellinorLinkTime) return {};
#endif
    const long long seconds = PellinorLinkTime();
    return seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}
