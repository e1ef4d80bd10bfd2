/*
 * Decides once whether a screen reader is running and remembers the answer. The process check may
 * be started early on another thread, which touches no shared state and hands its result back
 * through a future. ScreenReaderRunning collects that result, or does the check itself when none
 * was started, and adds the accessibility switch, which is read on the calling thread. The future
 * and the remembered answer are statics without a lock, so the functions that use them belong on
 * one thread.
 */
#include "screenreader.h"

#include <QAccessible>
#include <algorithm>
#include <future>

#ifdef _WIN32
#include <tlhelp32.h>
#include <windows.h>
#else
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::optional<bool>& Remembered() {
    static std::optional<bool> running;
    return running;
}

std::future<bool>& PendingCheck() {
    static std::future<bool> pending;
    return pending;
}

// Windows paths are read with either separator, whatever the platform.
QString FileNamePart(const QString& path) {
    // With no separator both searches give -1, so the cut starts at 0 and a bare "jfw.exe" comes
    // back whole.
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

bool ProcessIs(const QString& process, const QString& name) {
    // An unset variable arrives as an empty name. Without this test it would match an empty entry,
    // or a path that ends in a separator.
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
    // Process32FirstW fails unless the structure's size is filled in first.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        processes << QString::fromWCharArray(entry.szExeFile);
    CloseHandle(snapshot);
#else
    // /proc/<pid>/comm is cut at 15 characters, so the executable's path is read as well. A busy
    // machine runs hundreds of processes: three system calls each, nothing more.
    DIR* proc = ::opendir("/proc");
    if (!proc) return processes;
    char path[300]; // "/proc/", a directory name and "/comm"
    char text[4096];
    while (const dirent* entry = ::readdir(proc)) {
        const char* pid = entry->d_name;
        // Processes are the entries whose names are all digits. The empty name is tested apart
        // because all_of is true for an empty range.
        if (*pid == 0 ||
            !std::all_of(pid, pid + std::strlen(pid), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::snprintf(path, sizeof path, "/proc/%s/comm", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t n = ::read(fd, text, sizeof text);
            ::close(fd);
            // The text of comm ends in a line break, which has to go before names are compared.
            if (n >= 0) processes << QString::fromLocal8Bit(text, qsizetype(n)).trimmed();
        }
        std::snprintf(path, sizeof path, "/proc/%s/exe", pid);
        // readlink writes no terminating zero, so the length goes along with the text. It fails
        // where the link may not be read, and then the name from comm stands alone.
        const ssize_t n = ::readlink(path, text, sizeof text);
        if (n > 0) processes << QString::fromLocal8Bit(text, qsizetype(n));
    }
    ::closedir(proc);
#endif
    return processes;
}

namespace {

bool ReaderInProcessList() {
    return ScreenReaderInProcessList(RunningProcesses(), qEnvironmentVariable("SCREADER"));
}

} // namespace

void StartScreenReaderCheck() {
    std::future<bool>& pending = PendingCheck();
    // A future from std::async blocks when it is replaced, so a second call must not assign over a
    // check still pending.
    if (Remembered() || pending.valid()) return;
    pending = std::async(std::launch::async, ReaderInProcessList);
}

bool ScreenReaderRunning() {
    std::optional<bool>& running = Remembered();
    if (!running) {
        std::future<bool>& pending = PendingCheck();
        // get() waits for the thread and leaves the future invalid, so a result is collected only
        // once.
        const bool listed = pending.valid() ? pending.get() : ReaderInProcessList();
        running = QAccessible::isActive() || listed;
    }
    return *running;
}

void SetScreenReaderRunningForTesting(std::optional<bool> running) {
    // A check already started stays pending here; after a reset to nullopt the next
    // ScreenReaderRunning collects it.
    Remembered() = running;
}
