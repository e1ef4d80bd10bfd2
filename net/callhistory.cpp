/*
 * Lays out one remote call as readable lines and keeps a bounded list of such entries. The
 * constructor writes the name, context and parameters at once, while timing and results are stored
 * raw and become text when Lines() is called. The second line of an entry is reserved for the
 * timing, so nothing may be inserted ahead of it. TCallHistory needs MakeRoom before Append,
 * because Append itself does not check the capacity.
 */
#include "callhistory.h"

#include "params.h"

namespace {

QString Label(TParamType type) {
    switch (type) {
    case TParamType::literal:
        return QStringLiteral("literal");
    case TParamType::reference:
        return QStringLiteral("reference");
    case TParamType::list:
        return QStringLiteral("list");
    default:
        return QStringLiteral("undefined");
    }
}

const QString kMasked = QStringLiteral("********");
// The headings every entry has, made once rather than per call.
const QString kParamsHeading = QStringLiteral("Params ") + QString(66, u'-');
// Both headings come to 73 characters: 7 + 66 for the parameters, 8 + 65 here.
const QString kResultsHeading = QStringLiteral("Results ") + QString(65, u'-');
const QString kSpacer = QStringLiteral(" ");

} // namespace

// The name must match exactly and the index counts from 0, so a further call that carries a
// signature code needs its own condition here.
bool TCallHistoryEntry::IsSignatureParam(const QString& procedure, int index) {
    return (procedure == u"KXPL SIGCHECK" && index == 0) ||
           (procedure == u"NTQ SIGN RECORD" && index == 1);
}

TCallHistoryEntry::TCallHistoryEntry(const QString& procedure, const TParams& params,
                                     const QString& activeContext, const QString& baseContext) {
    FLines << procedure << QString();
    if (activeContext != baseContext) FLines << QStringLiteral("Context: ") + activeContext;
    FLines << kSpacer << kParamsHeading;
    for (int i = 0; i < params.Count(); ++i) {
        const TParamRecord* p = params.At(i);
        const TParamType type = p ? p->PType : TParamType::undefined;
        // Decided before any text is stored, so FLines receives the mask in place of the code. For
        // a list the entry values are masked as well, while the subscripts stay readable.
        const bool secret = IsSignatureParam(procedure, i);
        const QString value = p ? p->Value : QString();
        FLines << Label(type) + u'\t' + (secret ? kMasked : value);
        if (p && type == TParamType::list)
            for (const TMult::Entry& e : p->Mult.Entries())
                FLines << QStringLiteral("\t(") + e.Subscript + QStringLiteral(")=") +
                              (secret ? kMasked : e.Value);
    }
}

QString TCallHistoryEntry::RanAtText(const QTime& t) {
    // Hours 0 and 12 both leave 0 and show as 12. 13:05:09.007 becomes "01:05:09.7 p".
    int hour = t.hour() % 12;
    if (hour == 0) hour = 12;
    return QStringLiteral("%1:%2:%3.%4 %5")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.msec())
        .arg(QChar(t.hour() < 12 ? u'a' : u'p'));
}

QString TCallHistoryEntry::RunTimeText(std::chrono::milliseconds elapsed) {
    // As a time of day: whole days wrap, as a clock would show them.
    const qint64 ms = elapsed.count() % (24LL * 3600 * 1000);
    // 3725042 ms gives "01:02:05.42", and 25 hours give "01:00:00.0".
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000);
}

void TCallHistoryEntry::SetTiming(const QTime& ranAt, std::chrono::milliseconds runTime) {
    // Drops a moment kept by SetTimingAt, which Lines() would otherwise write over this text.
    FRanAtMsecs = -1;
    FLines[1] = QStringLiteral("Ran at:") + RanAtText(ranAt) + QStringLiteral("\r\nRun time:") +
                RunTimeText(runTime);
}

void TCallHistoryEntry::SetTimingAt(qint64 ranAtMsecs, std::chrono::milliseconds runTime) {
    FRanAtMsecs = ranAtMsecs;
    FRunTime = runTime;
}

QStringList TCallHistoryEntry::Lines() const {
    // The text goes into a copy, so reading an entry repeatedly does not add the results twice.
    TCallHistoryEntry written = *this;
    if (FRanAtMsecs >= 0)
        written.SetTiming(QDateTime::fromMSecsSinceEpoch(FRanAtMsecs).time(), FRunTime);
    if (FHasResults) {
        written.FLines.reserve(FLines.size() + 2 + FResults.size());
        written.FLines << kSpacer << kResultsHeading;
        written.FLines += FResults.toStringList();
    }
    return written.FLines;
}

void TCallHistoryEntry::SetResults(TResultLines results) {
    FResults = std::move(results);
    FHasResults = true;
}

void TCallHistory::MakeRoom() {
    // Stops one below the capacity: with 50 entries and a capacity lowered to 20, 31 go and 19
    // stay.
    while (!FEntries.isEmpty() && FEntries.size() >= FCapacity)
        FEntries.removeFirst();
}

void TCallHistory::CopyEntry(int index, QStringList& target) const {
    if (index < 0 || index >= FEntries.size()) return;
    target = FEntries[index].Lines();
}
