/*
 * Turns the last flowsheet line into the starting state of a visit. HandOverLastEntry reads the
 * lab and the schedule from the last line of the list, but takes the entry to continue from
 * LastEntryIndex, the largest entry number, which may be another line. Call it before
 * DiscardEntries, which empties the list yet leaves that index set.
 */
#include "flowsheethandover.h"

#include "kxfn.h"

#include <QLocale>

// Up to seven significant digits without trailing zeros: 2.5 gives "2.5" and 5.0 gives "5", with
// the decimal separator of the default locale.
QString PillStrengthText(double mg) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(mg, 'g', 7);
}

namespace {

// A piece that is empty, not a number or below zero shows as "0".
QString DayMgText(const QString& piece) {
    // The fallback of -1 sends unreadable text down the same branch as a negative number; an
    // accepted piece keeps its filed text.
    const double value = TextToNumberOr(piece, -1);
    return value < 0 ? QStringLiteral("0") : piece;
}

} // namespace

QString TScheduleStart::Caption() const {
    return FromLastEntry ? QStringLiteral("Current Daily Dosing")
                         : QStringLiteral("Suggested Daily Dosing");
}

double TScheduleStart::WeekMg() const {
    double total = 0;
    for (const QString& day : DayMg)
        total += TextToNumberOr(day, 0);
    return total;
}

TFlowsheetHandOver HandOverLastEntry(const TFlowsheet& flowsheet, double defaultPillStrength,
                                     bool newPatient, const QString& entryStatus) {
    TFlowsheetHandOver h;
    const QString last =
        flowsheet.FlowsheetEntries().isEmpty() ? QString() : flowsheet.FlowsheetEntries().last();
    const QString lab = PieceAt(last, u'^', 4);
    h.LabPhone = PieceAt(lab, u'|', 2);
    h.LabFax = PieceAt(lab, u'|', 3);
    const QString location = PieceAt(lab, u'|', 1);
    if (!location.isEmpty() && !IsOwnLab(location)) {
        h.OutsideLocation = location;
        h.ShowOutsideLabPage = true;
    }

    TScheduleStart& s = h.Schedule;
    const QString strength = PieceAt(last, u'^', 5);
    const double lastStrength = TextToNumberOr(strength, 0);
    s.PillStrength =
        !newPatient && !strength.isEmpty() && lastStrength > 0 ? lastStrength : defaultPillStrength;
    // Same test as for PillStrength: a strength taken from the entry keeps its filed text, so
    // "2.50" is not rewritten as "2.5".
    s.PillStrengthText = !newPatient && !strength.isEmpty() && lastStrength > 0
                             ? strength
                             : PillStrengthText(s.PillStrength);
    s.LastDailyMg = newPatient ? QString() : PieceAt(last, u'^', 7);
    // LastDailyMg was left empty for a new patient, so this also gives that patient the suggested
    // schedule.
    s.FromLastEntry = !s.LastDailyMg.isEmpty();
    s.RecordWeeklyDose = !newPatient;
    if (!s.FromLastEntry && !newPatient && !strength.isEmpty() && lastStrength > 0)
        s.PrevPillStrength = lastStrength;
    // Days count from 0 but pieces from 1: "5||-2" gives "5", "0", "0", then "0" for the four
    // missing days.
    for (int d = 0; d < 7; ++d)
        s.DayMg[size_t(d)] =
            s.FromLastEntry ? DayMgText(PieceAt(s.LastDailyMg, u'|', d + 1)) : QString();

    h.ContinuedVisitCode = PieceAt(last, u'^', 13);
    if (entryStatus == u"TEMPSAVE" && flowsheet.LastEntryIndex() >= 0) {
        const int e = flowsheet.LastEntryIndex();
        const QString& line = flowsheet.FlowsheetEntries()[e];
        TContinuedEntry& c = h.Continued;
        h.ContinuedEntryIndex = c.Index = e;
        c.VisitCode = PieceAt(line, u'^', 13);
        c.Comments = flowsheet.Comments(e);
        // The line is blanked, not removed, so the number of lines stays the same; this is a copy,
        // and the flowsheet keeps its text.
        if (!c.Comments.isEmpty()) c.Comments.last().clear();
        const QString entryLab = PieceAt(line, u'^', 4);
        c.OutsideLab = PieceAt(entryLab, u'|', 1) != u"VOZA";
        if (c.OutsideLab) {
            c.Location = PieceAt(entryLab, u'|', 1);
            c.Phone = PieceAt(entryLab, u'|', 2);
            c.Fax = PieceAt(entryLab, u'|', 3);
            c.NewInr = PieceAt(line, u'^', 3);
            c.DateDrawn = PieceAt(line, u'^', 1).section(u'|', 1, 1);
        }
        c.Notice = PieceAt(line, u'^', 8);
    }
    return h;
}
