#pragma once
// The INR goal ranges commonly recommended for indications, as the clinic keeps them on the
// server ("KXPLSET USUALGOAL": diagnosis code prefix ^ goal per line). A code takes the goal of
// the longest prefix it starts with, so "I48" covers every atrial fibrillation and flutter code
// and "Z95.2" can differ from "Z95". The note beside the goal only informs: it never stops the
// user from keeping another goal. Plain value; never fails on odd lines.

#include <QList>
#include <QString>
#include <QStringList>

class TUsualGoals {
public:
    // Lines without a prefix or without a readable goal are skipped.
    void Read(const QStringList& lines);
    void Clear() { FGoals.clear(); }

    // The usual goal for `code` ("2.5-3.5"); empty when the table has none.
    QString For(const QString& code) const;
    // "Usual goal for this indication: 2.5–3.5" when the indication has a usual goal and `goal`
    // is another range (or none); empty otherwise. Goals compare by their limits, so "2-3" is
    // "2.0-3.0".
    QString Note(const QString& code, const QString& goal) const;

private:
    struct TUsualGoal {
        QString Prefix, Goal;
    };
    QList<TUsualGoal> FGoals;
};
