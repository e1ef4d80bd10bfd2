/*
 * Gathers INR results from two server answers into one series and sorts it when it is next read.
 * The two line readers filter and hand over to AddPoint, which merges a result into an equal one
 * or appends it to FAdded and FSeriesValues together, so one index serves both lists. Settle then
 * builds FPoints in order of x, with FRecordOf leading from a sorted point back to its record.
 */
#include "inrchart.h"

#include "datetext.h"
#include "kxfn.h"

#include <algorithm>
#include <cmath>

namespace {

// Returned for text that does not read as a number, so the line readers skip a value of exactly
// 999 too.
constexpr double kNotANumber = 999;

// Date numbers are written with "." whatever the workstation's locale.
bool ReadX(const QString& text, double* x) {
    bool ok = false;
    *x = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

void TInrChart::Clear() {
    FAdded.clear();
    FSeriesValues.clear();
    FRecordByKey.clear();
    FPoints.clear();
    FRecordOf.clear();
    FSettled = true;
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
    // The key is a pair of texts, not numbers: "2.5" and "2.50" on one date stay two points. If
    // ">8" comes after "8" was stored under the same key, the mark becomes "8 / >8".
    const auto found = FRecordByKey.constFind({x, value});
    if (found != FRecordByKey.cend()) {
        QString& text = FSeriesValues[*found].SeriesValue;
        if (text != raw) text += QStringLiteral(" / ") + raw;
        return false;
    }
    double px = 0;
    // Nothing is stored before this test, so an unreadable position leaves the hash and both lists
    // in step.
    if (!ReadX(x, &px)) return false;
    const double py = TextToNumberOr(value, kNotANumber);
    FRecordByKey.insert({x, value}, FSeriesValues.size());
    FAdded.append({px, py, label});
    FSeriesValues.append({int(FAdded.size() - 1), raw, x, value});
    FSettled = false;
    return true;
}

void TInrChart::Settle() const {
    if (FSettled) return;
    QList<qsizetype> order(FAdded.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    // A point goes after those of an equal x added before it; one whose x is not a number goes
    // after every other.
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        const double xa = FAdded[a].X, xb = FAdded[b].X;
        if (std::isnan(xb)) return !std::isnan(xa);
        return xa < xb;
    });
    FPoints.clear();
    FPoints.reserve(order.size());
    for (qsizetype index = 0; index < order.size(); ++index) {
        FPoints.append(FAdded[order[index]]);
        // Records stay in the order of adding and only their SeriesIndex moves. With x of 30, 10
        // and 20 the order is 1, 2, 0, so record 0 gets index 2.
        FSeriesValues[order[index]].SeriesIndex = int(index);
    }
    FRecordOf = std::move(order);
    FSettled = true;
}

const QList<TChartPoint>& TInrChart::Points() const {
    Settle();
    return FPoints;
}

const QList<tSeriesValues>& TInrChart::SeriesValues() const {
    Settle();
    return FSeriesValues;
}

void TInrChart::AddInrPoints(const QStringList& lines) {
    // Since equal positions keep the order of adding, the later of two lines with the same date
    // number is plotted first.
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
        // The maximum only rises until Clear resets it: after 9.5, a value of 8.2 leaves it at
        // 9.5.
        if (value > DefaultAxisMaximum && value > FAxisMaximum) FAxisMaximum = value;
        AddPoint(raw, PieceAt(lines[i], u'^', 2), PieceAt(lines[i], u'^', 3), v);
    }
}

QString TInrChart::MarkText(int pointIndex) const {
    Settle();
    if (pointIndex < 0 || pointIndex >= FPoints.size()) return {};
    return FSeriesValues[FRecordOf[pointIndex]].SeriesValue;
}

QStringList TInrChart::ScreenReaderTexts() const {
    QStringList texts{QStringLiteral("This chart plots INR as a function of time.")};
    if (Points().isEmpty()) texts << QStringLiteral("There are no INR values to report.");
    for (const TChartPoint& p : Points()) {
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
