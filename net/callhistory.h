#pragma once
// The bounded history of the calls made through the call layer, oldest first, and the layout
// of one entry: procedure name, timing, context, parameters (signature codes as asterisks),
// results. Not thread-safe; lives on the user-interface thread with the call layer.

#include "resultlines.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <chrono>

class TParams;

class TCallHistoryEntry {
public:
    // Starts an entry with the name, a timing line to fill in later, the context line when the
    // active context is not the base one, and the parameters.
    TCallHistoryEntry(const QString& procedure, const TParams& params, const QString& activeContext,
                      const QString& baseContext);
    void SetTiming(const QTime& ranAt, std::chrono::milliseconds runTime);
    // The same from the moment of the call (milliseconds since the epoch), written out as local
    // time only when the entry is read: the call pays for no time-zone lookup and no formatting.
    void SetTimingAt(qint64 ranAtMsecs, std::chrono::milliseconds runTime);
    // Kept as they are (a copy shares their block) and written out only when the entry is read.
    void SetResults(TResultLines results);
    // The lines, the timing and the results written out.
    QStringList Lines() const;

    // "hh:nn:ss.z a/p": 12-hour clock, milliseconds without leading zeros, "a" or "p".
    static QString RanAtText(const QTime& time);
    // "hh:nn:ss.z" of an elapsed time.
    static QString RunTimeText(std::chrono::milliseconds elapsed);
    // True for the parameters that carry the user's electronic signature code.
    static bool IsSignatureParam(const QString& procedure, int index);

private:
    friend class TCallHistory;
    QStringList FLines;
    TResultLines FResults;
    bool FHasResults = false;
    qint64 FRanAtMsecs = -1; // timing not yet written out, when >= 0
    std::chrono::milliseconds FRunTime{0};
};

class TCallHistory {
public:
    static constexpr int InitialCapacity = 100;

    int Capacity() const { return FCapacity; }
    // Ignored when 0 or less; takes effect at the next recorded call.
    void SetCapacity(int capacity) {
        if (capacity > 0) FCapacity = capacity;
    }
    // Discards the oldest entries until one more fits.
    void MakeRoom();
    void Append(const TCallHistoryEntry& entry) { FEntries.append(entry); }
    int Count() const { return int(FEntries.size()); }
    // Copies entry i (0 = oldest) into `target`; nothing happens for an index out of range.
    void CopyEntry(int index, QStringList& target) const;
    void Clear() { FEntries.clear(); }

private:
    int FCapacity = InitialCapacity;
    QList<TCallHistoryEntry> FEntries;
};
