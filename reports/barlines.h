#pragma once
// The lines of a bar chart's parameter (see README.md): "label^value", one bar each, in the
// order given. Plain function; the one reader of that text.

#include <QList>
#include <QString>

struct TBarLine {
    QString Label;
    double Value = 0;
};

// Empty lines are skipped. A line that does not read sets `fault` (what is wrong, with the line's
// number) and gives what was read before it.
QList<TBarLine> ReadBarLines(const QString& text, QString* fault);
