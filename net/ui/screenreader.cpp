#include "screenreader.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef _WIN32
#include <tlhelp32.h>
#include <windows.h>
#endif

namespace {

std::optional<bool>& Remembered() {
    static std::optional<bool> running;
    return running;
}

// Windows paths are read with either separator, whatever the platform.
QString FileNamePart(const QString& path) {
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

bool ProcessIs(const QString& process, const QString& name) {
    if (name.isEmpty()) return false;
    return process.compare(name, Qt::CaseInsensitive) == 0 ||
           FileNamePart(process).compare(name, Qt::CaseInsensitive) == 0;
}

bool AnyProcessIs(const QStringList& processes, const QString& name) {
    for (const QString& p : processes)
        if (ProcessIs(p, name)) return true;
    return false;
}

} // namespace

bool ScreenReaderInProcessList(const QStringList& processes, const QString& screaderVariable) {
    return AnyProcessIs(processes, QStringLiteral("jfw.exe")) ||
           AnyProcessIs(processes, screaderVariable.trimmed());
}

QStringList RunningProcesses() {
    QStringList processes;
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        processes << QString::fromWCharArray(entry.szExeFile);
    CloseHandle(snapshot);
#else
    // /proc/<pid>/comm is cut at 15 characters, so the executable's path is read as well.
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric) continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            processes << QString::fromLocal8Bit(comm.readAll()).trimmed();
        const QString exe = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
        if (!exe.isEmpty()) processes << exe;
    }
#endif
    return processes;
}

bool ScreenReaderRunning() {
    std::optional<bool>& running = Remembered();
    if (!running)
        running = QAccessible::isActive() ||
                  ScreenReaderInProcessList(RunningProcesses(), qEnvironmentVariable("SCREADER"));
    return *running;
}

void SetScreenReaderRunningForTesting(std::optional<bool> running) {
    Remembered() = running;
}
