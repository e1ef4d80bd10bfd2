/*
 * Turns the answer to a versions call into a list of entry versions. LoadEntryVersions makes the
 * call through the calls object it is given and hands the lines to ReadEntryVersions, which walks
 * them with one index: a header line gives the fields and two counts, and the counts say how many
 * lines below it belong to that version.
 */
#include "entryhistory.h"

#include "chartseries.h"
#include "filingcalls.h"
#include "integertext.h"
#include "kxfn.h"
#include "rpcnames.h"
#include "visitentry.h"

namespace {

QString MadeText(const QString& serverDate) {
    const QDateTime when = TChartSeries::ServerDateTime(serverDate);
    if (!when.isValid()) return serverDate;
    return TVisitEntry::DateText(when.date()) + u' ' + when.toString(QStringLiteral("HH:mm"));
}

} // namespace

QList<TEntryVersion> ReadEntryVersions(const QStringList& lines) {
    QList<TEntryVersion> versions;
    for (qsizetype k = 0; k < lines.size();) {
        const QString& line = lines[k];
        const QString first = PieceAt(line, u'^', 1);
        const QString counts = first.section(u'|', 0, 0);
        // A count below zero is taken as 0, so the index moves on by at least the header line and
        // the loop ends.
        const qsizetype m = qMax(0, IntegerOr(counts.section(u',', 0, 0), 0));
        const qsizetype c = qMax(0, IntegerOr(counts.section(u',', 1, 1), 0));
        TEntryVersion v;
        v.Date = first.section(u'|', 1, 1);
        v.Number = PieceAt(line, u'^', 2);
        v.Inr = PieceAt(line, u'^', 3);
        v.Notice = PieceAt(line, u'^', 4);
        v.WeeklyDose = PieceAt(line, u'^', 5);
        v.Made = MadeText(PieceAt(line, u'^', 6));
        v.MadeBy = PieceAt(line, u'^', 7);
        v.Change = PieceAt(line, u'^', 8);
        v.Changed = PieceAt(line, u'^', 9).split(u',', Qt::SkipEmptyParts).join(u", ");
        const qsizetype commentsEnd = qMin(k + 1 + m, lines.size());
        const qsizetype complicationsEnd = qMin(commentsEnd + c, lines.size());
        v.Comments = lines.mid(k + 1, commentsEnd - k - 1);
        v.Complications = lines.mid(commentsEnd, complicationsEnd - commentsEnd);
        versions << v;
        k = complicationsEnd;
    }
    return versions;
}

QList<TEntryVersion> LoadEntryVersions(const QString& patientId, const QString& entryNumber,
                                       TFilingCalls& calls) {
    return ReadEntryVersions(calls.Remote(Rpc::Kxpl1Versions, {patientId, entryNumber}));
}
