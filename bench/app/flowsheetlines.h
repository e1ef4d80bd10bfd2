#pragma once
// A synthetic flowsheet answer of `entries` entries, the shape "KXPL1 FLOWTT" answers: an entry
// line, a comment, the next-draw line, and a complication line for every eleventh entry.

#include <QDate>
#include <QStringList>

inline QStringList FlowsheetLines(int entries) {
    QStringList lines;
    const QDate first(2000, 1, 3);
    for (int i = 0; i < entries; ++i) {
        const QDate day = first.addDays(7 * (i % 1300));
        const bool complication = i % 11 == 0;
        const bool outside = i % 9 == 0;
        lines << QStringLiteral("2,%1|%2^%3^2.%4^%5^5^35^5|5|5|5|5|5|5^Phone^3260105.1^PRAXIS,ANNA^"
                                "A Fib^2.0-3.0^0")
                     .arg(complication ? 1 : 0)
                     .arg(day.toString(QStringLiteral("MM/dd/yyyy")))
                     .arg(i + 1)
                     .arg(i % 10)
                     .arg(outside
                              ? QStringLiteral("NORTHFIELD MEDICAL LAB|207-555-0142|207-555-0143")
                              : QStringLiteral("VOZA"));
        lines << QStringLiteral("No changes in medications or diet.");
        lines << QStringLiteral("Next draw: %1 -AP")
                     .arg(day.addDays(7).toString(QStringLiteral("MM/dd/yyyy")));
        if (complication)
            lines << QStringLiteral("%1 - Minor bruising.")
                         .arg(day.toString(QStringLiteral("MM/dd/yyyy")));
    }
    return lines;
}
