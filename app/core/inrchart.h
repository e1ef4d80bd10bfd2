#pragma once
// The INR chart as data: the clinic's results ("KXPL INR") and the outside results
// ("KXPL1 OUTINR") merged into one series kept in ascending order of the horizontal value (the
// server's date number), with the mark texts of `SeriesValues` (equal date and value merge into
// one point whose mark joins the texts with " / "), the left axis (0 to 7, raised by outside
// results above 7) and the screen-reader texts. The window draws what this holds; the title
// belongs to the record's goal (TPatientRecord::ChartTitle).
// Values that are not numbers are not plotted; nothing here throws on a server answer.
//
// Adding is cheap whatever the number of points: equal points are found by their texts in a hash,
// and the points added since the last read are put in order by one stable sort when the points
// or marks are next read (an equal horizontal value keeps the order of adding). Reading is const
// but settles that order; one thread only.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct tSeriesValues {
    int SeriesIndex = 0;
    QString SeriesValue; // the mark text
    QString SeriesDTH;   // the horizontal position as sent
    QString SeriesFloat; // the value without comparison sign
};

struct TChartPoint {
    double X = 0;
    double Y = 0;
    QString Label;
};

class TInrChart {
public:
    static constexpr double AxisMinimum = 0;
    static constexpr double DefaultAxisMaximum = 7;
    static constexpr double AxisIncrement = 1;
    static constexpr double BottomIncrement = 7;
    inline static const QString BottomDateFormat = QStringLiteral("M/d/yyyy");

    void Clear();
    // Lines of "KXPL INR" (value ^ ... ^ date text ^ date number), walked last to first.
    void AddInrPoints(const QStringList& lines);
    // Lines of "KXPL1 OUTINR" (value ^ date number ^ date text), walked last to first.
    void AddOutsidePoints(const QStringList& lines);
    // Adds one point or merges it into an equal one; true when a point was added.
    bool AddPoint(const QString& raw, const QString& x, const QString& label, const QString& value);

    const QList<TChartPoint>& Points() const;
    const QList<tSeriesValues>& SeriesValues() const;
    double AxisMaximum() const { return FAxisMaximum; }
    QString MarkText(int pointIndex) const;

    // What a screen reader says when the chart takes the focus.
    QStringList ScreenReaderTexts() const;

    // The value without its comparison sign: after the first ">", then after the first "<".
    static QString SignFree(const QString& raw);

private:
    void Settle() const;

    // In the order of adding; record k belongs to point k.
    QList<TChartPoint> FAdded;
    mutable QList<tSeriesValues> FSeriesValues;
    QHash<std::pair<QString, QString>, qsizetype> FRecordByKey; // SeriesDTH, SeriesFloat
    // In ascending order of x once settled, with the record of each point.
    mutable QList<TChartPoint> FPoints;
    mutable QList<qsizetype> FRecordOf;
    mutable bool FSettled = true;
    double FAxisMaximum = DefaultAxisMaximum;
};

// The outside result that replaces the shown last INR: the last "KXPL1 OUTINR" line, when its
// value is not empty and it is a later day than the shown date (or nothing is shown).
struct TLastInrReplacement {
    bool Replace = false;
    QString Value, Date;
};
TLastInrReplacement OutsideLastInr(const QStringList& outsideLines, const QString& shownDate);

namespace ChartText {
inline const QString ConnectionErrorCaption = QStringLiteral("Connection Error");
inline const QString InrReadError =
    QStringLiteral("A problem was encountered communicating with the server.");
inline const QString OutsideReadError =
    QStringLiteral("A problem was encountered communicating with the servers.");
} // namespace ChartText
