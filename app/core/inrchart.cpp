#include "inrchart.h"

#include "datetext.h"
#include "kxfn.h"

namespace {

constexpr double kNotANumber = 999;

// Date numbers are written with "." whatever the workstation's locale.
bool ReadX(const QString& text, double* x) {
    bool ok = false;
    *x = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

void TInrChart::Clear() {
    FPoints.clear();
    FSeriesValues.clear();
    FAxisMaximum = DefaultAxisMaximum;
}

QString TInrChart::SignFree(const QString& raw) {
    QString v = raw;
    if (v.contains(u'>')) v = v.section(u'>', 1);
    if (v.contains(u'<')) v = v.section(u'<', 1);
    return v;
}

bool TInrChart::AddPoint(const QString& raw, const QString& x, const QString& label,
                         const QString& value) {
    for (tSeriesValues& record : FSeriesValues) {
        if (record.SeriesDTH == x && record.SeriesFloat == value) {
            if (record.SeriesValue != raw) record.SeriesValue += QStringLiteral(" / ") + raw;
            return false;
        }
    }
    double px = 0;
    if (!ReadX(x, &px)) return false;
    const double py = TextToNumberOr(value, kNotANumber);
    // Ascending order of x; an equal x goes after the points already there.
    int index = int(FPoints.size());
    for (int i = 0; i < FPoints.size(); ++i)
        if (FPoints[i].X > px) {
            index = i;
            break;
        }
    FPoints.insert(index, {px, py, label});
    for (tSeriesValues& record : FSeriesValues)
        if (record.SeriesIndex >= index) ++record.SeriesIndex;
    FSeriesValues.append({index, raw, x, value});
    return true;
}

void TInrChart::AddInrPoints(const QStringList& lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString raw = PieceAt(lines[i], u'^', 1);
        const QString v = SignFree(raw);
        const double value = TextToNumberOr(v, kNotANumber);
        if (value == kNotANumber || value < 0) continue;
        AddPoint(raw, PieceAt(lines[i], u'^', 4), PieceAt(lines[i], u'^', 3), v);
    }
}

void TInrChart::AddOutsidePoints(const QStringList& lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString raw = PieceAt(lines[i], u'^', 1);
        if (raw.isEmpty()) continue;
        const QString v = SignFree(raw);
        const double value = TextToNumberOr(v, kNotANumber);
        if (value == kNotANumber) continue;
        if (value > DefaultAxisMaximum && value > FAxisMaximum) FAxisMaximum = value;
        AddPoint(raw, PieceAt(lines[i], u'^', 2), PieceAt(lines[i], u'^', 3), v);
    }
}

QString TInrChart::MarkText(int pointIndex) const {
    for (const tSeriesValues& record : FSeriesValues)
        if (record.SeriesIndex == pointIndex) return record.SeriesValue;
    return pointIndex >= 0 && pointIndex < FPoints.size() ? QString::number(FPoints[pointIndex].Y)
                                                          : QString();
}

QStringList TInrChart::ScreenReaderTexts() const {
    QStringList texts{QStringLiteral("This chart plots INR as a function of time.")};
    if (FPoints.isEmpty()) texts << QStringLiteral("There are no INR values to report.");
    for (const TChartPoint& p : FPoints) {
        texts << QStringLiteral("The INR value was ") + QString::number(p.Y);
        texts << QStringLiteral("on ") + p.Label;
    }
    return texts;
}

TLastInrReplacement OutsideLastInr(const QStringList& outsideLines, const QString& shownDate) {
    TLastInrReplacement r;
    if (outsideLines.isEmpty()) return r;
    const QString value = PieceAt(outsideLines.last(), u'^', 1);
    if (value.isEmpty()) return r;
    r.Value = value;
    r.Date = PieceAt(outsideLines.last(), u'^', 3);
    if (shownDate.isEmpty())
        r.Replace = true;
    else
        r.Replace = CompareDay(ReadDateText(r.Date), ReadDateText(shownDate)) == 2;
    return r;
}
