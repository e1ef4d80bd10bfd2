#pragma once
// The call journal (--journal FILE): one JSON object per line for every call a session
// receives, appended and flushed as it happens:
//   {"time":"2026-12-21T07:40:01.123Z","session":3,"user":101,"procedure":"KXPL PATIENT",
//    "params":[{"type":"literal","value":"1001"}],"lines":1,"outcome":"ok","ms":2,"micros":2140}
// "ms" and "micros" are the server's own time for the call on a monotonic clock, from the whole
// request received to the answer ready for the socket (sending and the journal line excluded).
// Secret parameter values (sign-on codes, verify-code changes, signature codes) are written as
// "***", list values of secret parameters too. The goodbye command is journaled too, as procedure
// "#BYE#" with the outcome "goodbye". A procedure may add a "note" (a sign-on refused and why,
// another user's chart lock freed); notes never hold codes. Thread-safe: sessions write
// concurrently.

#include "wirecodec.h"

#include <QFile>
#include <QList>
#include <QString>
#include <mutex>
#include <vector>

struct TJournalEntry {
    int Session = 0;
    qint64 User = 0;
    QString Procedure; // empty for a message that could not be read
    const std::vector<Wire::TWireParam>* Params = nullptr;
    QList<int> SecretParams; // indexes masked
    int Lines = 0;
    QString Outcome; // ok, refused, error, unreadable, u411, hang, drop, answer, goodbye
    qint64 Milliseconds = 0;
    qint64 Microseconds = 0; // the same time, finer
    QString Note;            // what the procedure adds (a sign-on refused, a lock freed)
};

class TJournal {
public:
    // Opens FILE for appending; false with a reason when it cannot.
    bool Open(const QString& path, QString* error);
    bool IsOpen() const { return FFile.isOpen(); }
    void Write(const TJournalEntry& entry);

    // The parameter indexes masked for a procedure whatever registered it.
    static QList<int> BuiltInSecrets(const QString& procedure);

private:
    std::mutex FMutex;
    QFile FFile;
};
