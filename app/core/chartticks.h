#pragma once
// The dated ticks of the INR chart's bottom axis: as many as the plot's width holds without two
// labels coming closer than the gap. The step starts at a week (ticks on the anchor day and every
// 7 days from it), then two weeks, then whole months from the first of a month (1, 2, 3, 6),
// then whole years from 1 January (1, 2, 5, 10, ...), and the first step whose labels fit wins.
// A label that would reach past the room beside the plot is left out; when no step fits, the
// widest step keeps each label that clears the one kept before it. Plain values: the caller
// measures the label texts with its font.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

struct TTickRequest {
    QDateTime From, To; // the axis range
    QDate Anchor;       // a day the weekly ticks fall on
    double PlotWidth = 0;
    double LeftRoom = 0, RightRoom = 0; // how far a label may reach beyond the plot's ends
    double Gap = 0;                     // the least space between two labels
    std::function<double(const QString&)> LabelWidth;
};

struct TBottomTick {
    QDateTime At;
    QString Label;
    friend bool operator==(const TBottomTick&, const TBottomTick&) = default;
};

class TBottomTicks {
public:
    static QList<TBottomTick> Choose(const TTickRequest& request);
};
