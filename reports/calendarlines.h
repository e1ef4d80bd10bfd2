#pragma once
// The lines of a calendar parameter (see reportrenderer.h), one day each, in date order. Plain
// function; the one reader of that text.

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

struct TCalendarLine {
    QDate Day;
    double Tablets = 0;
    QString First, Second;
    QColor Colour;
    QString Mark;
    QString Tag; // a word at the right of the day's date ("INR test")
};

// Empty lines are skipped. A line that does not read, or days out of order or repeated, set
// `fault` (what is wrong, with the line's number) and give what was read before it.
QList<TCalendarLine> ReadCalendarLines(const QString& text, QString* fault);
