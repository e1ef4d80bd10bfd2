/*
 * Turns a server, user and patient into a draft path, writes and reads the draft there, and runs
 * the thread that does the writing. A submitted draft waits in a single slot; the worker takes it
 * out under the mutex, then builds the text and writes the file with the mutex released. The slot,
 * the busy and stop flags and the results are shared under that one mutex. Loading and removing
 * run on the caller's thread, so a caller must discard or flush before relying on what the disk
 * holds.
 */
#include "draftstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions FolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions FilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An empty string means no folder was set, and DraftFolder then falls back to the usual location.
// No lock guards it, so set it before other threads could read it.
QString& FolderSet() {
    static QString folder;
    return folder;
}

} // namespace

bool MakeDraftFolder(const QString& folder, QString* error) {
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        if (error) *error = u"cannot create "_s + folder;
        return false;
    }
    // Also an existing folder is narrowed: the drafts are for the user alone.
    if (!QFile::setPermissions(folder, FolderPermissions)) {
        if (error) *error = u"cannot protect "_s + folder;
        return false;
    }
    return true;
}

void SetDraftFolder(const QString& folder) {
    FolderSet() = folder;
}

QString DraftFolder() {
    if (!FolderSet().isEmpty()) return FolderSet();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u"/drafts"_s;
}

QString DraftPath(const QString& folder, const TDraftOwner& owner) {
    // Each part's length goes in first, so no two owners share a name.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The length counts UTF-8 bytes, not characters. User "ab" with patient "c" hashes as
    // "2:ab1:c", user "a" with patient "bc" as "1:a2:bc"; without the lengths both would be "abc".
    for (const QString& part : {owner.Server, owner.User, owner.Patient}) {
        const QByteArray bytes = part.toUtf8();
        hash.addData(QByteArray(QByteArray::number(bytes.size()) + ':'));
        hash.addData(bytes);
    }
    // 32 hex digits keep 128 bits of the hash. Any change to the parts, their order or this cut
    // gives existing drafts another name, and they would no longer be found.
    return folder + u'/' + QString::fromLatin1(hash.result().toHex().left(32)) + u".draft"_s;
}

QString DraftPath(const QString& server, const QString& user, const QString& patient) {
    return DraftPath(DraftFolder(), TDraftOwner{server, user, patient});
}

QString DraftStepsPath(const QString& draftPath) {
    return draftPath + u".steps"_s;
}

bool WriteDraftFile(const QString& path, const QByteArray& text, QString* error) {
    if (!MakeDraftFolder(QFileInfo(path).absolutePath(), error)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // The temporary file is narrowed before a byte of the visit is in it.
    if (!file.setPermissions(FilePermissions) || file.write(text) != text.size() || !file.flush()) {
        // A short write lands here too, as the byte count is compared with the whole text. The
        // reason is read before the write is cancelled.
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Only the commit puts the new content at `path`; every return before it leaves the old file
    // in place.
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

TDraftLoad LoadDraft(const QString& path, const TDraftOwner& owner) {
    TDraftLoad load;
    QFile file(path);
    if (!file.exists()) return load;
    const auto refuse = [&](const QString& reason) {
        load.State = TDraftLoad::Refused;
        load.Error = reason;
        load.RefusedPath = path + u".refused"_s;
        file.close();
        // QFile::rename does not overwrite, so an earlier refused file has to go first. The draft
        // was closed above because some platforms will not rename an open file.
        QFile::remove(load.RefusedPath);
        if (!QFile::rename(path, load.RefusedPath)) {
            // Out of the way at least: it is never offered again.
            QFile::remove(path);
            // An empty RefusedPath beside the Refused state tells the caller that no copy was
            // kept.
            load.RefusedPath.clear();
        }
        return load;
    };
    // A draft is small; anything much larger is not one.
    constexpr qint64 Largest = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString());
    // The size is checked before readAll, so an oversized file is not pulled into memory. Exactly
    // 16 MiB still passes.
    if (file.size() > Largest) return refuse(u"too large"_s);
    TDraftReading reading = ReadVisitDraft(file.readAll());
    if (!reading.Draft) return refuse(reading.Error);
    if (reading.Draft->Owner != owner) return refuse(u"belongs to another user or patient"_s);
    load.State = TDraftLoad::Read;
    load.Draft = std::move(reading.Draft);
    return load;
}

void RemoveDraft(const QString& path) {
    QFile::remove(path);
    QFile::remove(DraftStepsPath(path));
}

// The thread starts inside the constructor. FThread is declared last in the class, so the mutex,
// conditions and flags exist before Run touches them; keep it last.
TDraftWriter::TDraftWriter()
    : FThread([this] { Run(); }) {}

TDraftWriter::~TDraftWriter() {
    {
        std::lock_guard lock(FMutex);
        // Set under the mutex, or the worker could test its condition, miss the flag and then
        // sleep through the notification, leaving the join waiting forever.
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TDraftWriter::Submit(const QString& path, const TVisitDraft& draft) {
    Submit(path, TVisitDraft(draft));
}

void TDraftWriter::Submit(const QString& path, TVisitDraft&& draft) {
    {
        std::lock_guard lock(FMutex);
        // Replaces whatever is in the slot, even a draft for another path.
        FPending.emplace(path, std::move(draft));
    }
    FWake.notify_one();
}

void TDraftWriter::Discard(const QString& path) {
    std::unique_lock lock(FMutex);
    // The slot is emptied before the wait, so the worker finds nothing more to start. The mutex is
    // then held during the removal, and a finished write cannot bring the file back afterwards.
    FPending.reset();
    FIdle.wait(lock, [this] { return !FBusy; });
    RemoveDraft(path);
}

void TDraftWriter::Flush() {
    std::unique_lock lock(FMutex);
    // Both tests are needed: a draft just submitted is pending but not yet busy, one being written
    // is busy but no longer pending.
    FIdle.wait(lock, [this] { return !FBusy && !FPending; });
}

int TDraftWriter::Written() const {
    std::lock_guard lock(FMutex);
    return FWritten;
}

QString TDraftWriter::LastError() const {
    std::lock_guard lock(FMutex);
    return FLastError;
}

void TDraftWriter::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || FPending; });
        // Tests the slot rather than FStop, so a draft still pending at shutdown is written before
        // the thread ends.
        if (!FPending) return; // stopping with nothing left
        auto [path, draft] = std::move(*FPending);
        // Moving the pair out leaves the optional engaged; without the reset the loop would write
        // a moved-from draft next.
        FPending.reset();
        // Set in the same locked stretch that empties the slot, so Flush and Discard cannot see
        // the writer as idle in between.
        FBusy = true;
        lock.unlock();
        // The text is made here, off the user-interface thread.
        QString error;
        WriteDraftFile(path, WriteVisitDraft(draft), &error);
        lock.lock();
        FBusy = false;
        ++FWritten;
        FLastError = error;
        FIdle.notify_all();
    }
}
