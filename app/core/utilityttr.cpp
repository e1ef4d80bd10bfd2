/*
 * Turns the caret-separated answer of the clinic query into a TClinicTtr and renders that as text.
 * Query() calls the server and hands the lines to Read(), which needs no connection; Text() and
 * PrintParams() work from the filled fields alone. The printout takes its report from Text(), so
 * page and paper show the same wording.
 */
#include "utilityttr.h"

#include "kxfn.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

#include <QLocale>

namespace {

// An absent piece or one that is not a whole number counts as 0; "12.5" gives 0 too.
int Whole(const QString& line, int piece) {
    return PieceAt(line, u'^', piece).toInt();
}

// The dash keeps a share the server left empty apart from a real "0%".
QString Share(const QString& percent) {
    return percent.isEmpty() ? QStringLiteral("-") : percent + u'%';
}

} // namespace

// Bands count from 0 in the order of the answer's second line; 3 and every other number fall to
// the last text.
QString TClinicTtr::BandLabel(int band) {
    switch (band) {
    case 0:
        return QStringLiteral("below 40%");
    case 1:
        return QStringLiteral("40-65%");
    case 2:
        return QStringLiteral("65-75%");
    default:
        return QStringLiteral("above 75%");
    }
}

QString TClinicTtr::Title(const QString& clinicName, const QString& days) {
    return clinicName + u": Time in Therapeutic Range Last " + days + u" days";
}

TClinicTtr TClinicTtr::Read(const QStringList& lines) {
    TClinicTtr t;
    // value() yields an empty string for a missing line, so an empty answer leaves Percent empty
    // and the counts 0 instead of failing.
    const QString head = lines.value(0);
    t.Percent = PieceAt(head, u'^', 1);
    t.DaysIn = Whole(head, 2);
    t.DaysObserved = Whole(head, 3);
    t.Patients = Whole(head, 4);
    t.Values = Whole(head, 5);
    t.Above5 = PieceAt(head, u'^', 6);
    t.Above8 = PieceAt(head, u'^', 7);
    t.MaxGapDays = Whole(head, 8);
    t.SkipNewDays = Whole(head, 9);
    for (int b = 0; b < BandCount; ++b)
        t.Bands[size_t(b)] = Whole(lines.value(1), b + 1);
    // The patients keep the server's order, which the "lowest first" heading in Text() relies on;
    // nothing is sorted here.
    for (const QString& line : lines.mid(2))
        if (!line.isEmpty())
            t.Under65 << TClinicTtrPatient{PieceAt(line, u'^', 1), PieceAt(line, u'^', 2),
                                           PieceAt(line, u'^', 3), Whole(line, 4), Whole(line, 5)};
    return t;
}

TClinicTtr TClinicTtr::Query(const QString& days, const QString& clinicId) {
    CallRemote(Rpc::Kxpl3Clinttr, {days, clinicId.section(u';', 0, 0)});
    return Read(ProvideBroker().Results.toStringList());
}

QStringList TClinicTtr::Text() const {
    const QLocale locale;
    QStringList text;
    if (Percent.isEmpty()) {
        text << QStringLiteral("No INR values to interpolate in the period.");
    } else {
        text << QStringLiteral("Pooled time in therapeutic range: %1% (%2 of %3 days, %4 patients)")
                    .arg(Percent, locale.toString(DaysIn), locale.toString(DaysObserved),
                         locale.toString(Patients));
        // Compared as a number, with the limit included: "65" is met, "64.9" is not.
        text << QStringLiteral("Target: %1% or more; %2.")
                    .arg(Target)
                    .arg(Percent.toDouble() >= Target ? QStringLiteral("met")
                                                      : QStringLiteral("not met"));
    }
    text << QStringLiteral("INR values: %1; above 5: %2; above 8: %3")
                .arg(locale.toString(Values), Share(Above5), Share(Above8));
    QStringList bands;
    for (int b = 0; b < BandCount; ++b)
        bands << BandLabel(b) + u": " + QString::number(Bands[size_t(b)]);
    text << QStringLiteral("Patients by their own time in range: ") + bands.join(u"; ");
    text << QStringLiteral("Gaps over %1 days are not interpolated; the first %2 days of a new "
                           "patient are not counted.")
                .arg(MaxGapDays)
                .arg(SkipNewDays);
    if (!Under65.isEmpty()) {
        // The empty string puts a blank line before the patient list.
        text << QString() << QStringLiteral("Patients under 65%, lowest first:");
        for (const TClinicTtrPatient& p : Under65)
            text << QStringLiteral("%1 (%2)   %3%   %4 INR values, %5 days")
                        .arg(p.Name, p.Dfn, p.Percent)
                        .arg(p.Values)
                        .arg(p.Days);
    }
    return text;
}

TLetterParams TClinicTtr::PrintParams(const QString& clinicName, const QString& days,
                                      const QDate& today) const {
    // The bar lines separate label and count with a caret, as in "40-65%^12", where the page text
    // uses a colon.
    QStringList bands;
    for (int b = 0; b < BandCount; ++b)
        bands << BandLabel(b) + u'^' + QString::number(Bands[size_t(b)]);
    TLetterParams p;
    p.Set = {{QStringLiteral("Heading1"), clinicName},
             {QStringLiteral("Title"), Title(clinicName, days)},
             {QStringLiteral("TDate"), LetterDateText(today)},
             {QStringLiteral("Bands"), bands.join(u'\n')},
             {QStringLiteral("Report"), Text().join(u'\n')}};
    return p;
}
