#pragma once
// The hand-computed time-in-range cases of tests/data/ttr_cases.txt, shared by the client's and
// the server's tests so that both implementations answer to the same table.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

struct TTtrCase {
    QString Name, Goal;
    QList<std::pair<int, double>> Results; // days from the first, INR
    bool HasResult = false;
    double In = 0, Below = 0, Above = 0, Days = 0;
};

inline QList<TTtrCase> ReadTtrCases() {
    QList<TTtrCase> cases;
    QFile file(QStringLiteral(TTR_CASES_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return cases;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'|');
        TTtrCase c;
        c.Name = f.value(0).trimmed();
        c.Goal = f.value(1).trimmed();
        for (const QString& r : f.value(2).split(u' ', Qt::SkipEmptyParts))
            c.Results << std::pair{r.section(u':', 0, 0).toInt(), r.section(u':', 1).toDouble()};
        c.HasResult = f.value(3).trimmed() != u"none";
        if (c.HasResult) {
            c.In = f.value(3).toDouble();
            c.Below = f.value(4).toDouble();
            c.Above = f.value(5).toDouble();
            c.Days = f.value(6).toDouble();
        }
        cases << c;
    }
    return cases;
}
