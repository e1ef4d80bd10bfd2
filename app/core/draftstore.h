#pragma once
// Where a visit's draft lives and how it is written. One file per server, user and patient in
// the user's data folder ("drafts", 0700); the file's name is a hash of the three, so no text
// from outside ever becomes part of a path. Files are 0600 and replaced atomically (written
// beside, flushed, renamed over), so a failed write leaves the previous draft whole. The filing
// step journal of the same visit lies beside it (DraftPath + ".steps") and goes with it.
//
// TDraftWriter writes on a thread of its own: Submit only hands the newest draft over and
// returns; a write already running finishes, and of the drafts handed over meanwhile only the
// newest is written next. Submit, Discard and Flush are called from one thread (the
// user-interface thread).

#include "visitdraft.h"

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The drafts folder in the user's data folder, or the one set (tests, empty: the usual one).
QString DraftFolder();
void SetDraftFolder(const QString& folder);
QString DraftPath(const QString& folder, const TDraftOwner& owner);
QString DraftPath(const QString& server, const QString& user, const QString& patient);
// The filing step journal beside a draft.
QString DraftStepsPath(const QString& draftPath);
// Makes `folder` (0700, also when it exists); false with the reason when it could not.
bool MakeDraftFolder(const QString& folder, QString* error = nullptr);

// Writes `text` to `path` atomically, the folder made 0700 and the file 0600; false (with the
// reason) when any of it failed, the old file then as it was.
bool WriteDraftFile(const QString& path, const QByteArray& text, QString* error = nullptr);

struct TDraftLoad {
    enum TState { Absent, Read, Refused };
    TState State = Absent;
    std::optional<TVisitDraft> Draft;
    QString Error;       // why the file was refused
    QString RefusedPath; // where the refused file was moved
};
// Reads the draft at `path`. A file that is not a draft of this version, or that belongs to
// another owner than `owner`, is refused and moved aside (to path + ".refused"), never applied.
TDraftLoad LoadDraft(const QString& path, const TDraftOwner& owner);
// Removes the draft and its step journal.
void RemoveDraft(const QString& path);

class TDraftWriter {
public:
    TDraftWriter();
    ~TDraftWriter(); // finishes the write running and the one pending

    // The draft to write to `path`; replaces one still pending.
    void Submit(const QString& path, const TVisitDraft& draft);
    void Submit(const QString& path, TVisitDraft&& draft);
    // Drops the pending draft, waits for a running write and removes the draft and its steps.
    void Discard(const QString& path);
    // Waits until nothing is pending or running.
    void Flush();
    // Drafts written so far, and the last write's error (empty after a good one).
    int Written() const;
    QString LastError() const;

private:
    void Run();

    mutable std::mutex FMutex;
    std::condition_variable FWake, FIdle;
    std::optional<std::pair<QString, TVisitDraft>> FPending;
    bool FBusy = false;
    bool FStop = false;
    int FWritten = 0;
    QString FLastError;
    std::thread FThread;
};
