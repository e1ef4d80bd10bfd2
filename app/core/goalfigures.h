#pragma once
// The server's percent-in-goal figure ("KXPL1 PCGOAL": percent ^ number of INR values), with the
// "&Switch" between stable visits only (parameter "1") and all visits (empty parameter), and the
// show rate ("KXPL2 SHOWRATE": percent ^ number of visits; an empty percent reads "None").
// Plain values: the caller sends the request with Parameter() and hands the answer to Read.

#include <QString>
#include <QStringList>

class TGoalFigures {
public:
    bool Stable() const { return FStable; }
    // Flips between stable and all visits; the caller asks the server again.
    void Switch() { FStable = !FStable; }
    QString Parameter() const { return FStable ? QStringLiteral("1") : QString(); }
    QString Caption() const;
    QString Hint() const {
        return QStringLiteral("Excludes visits in which the patient was considered COMPLEX");
    }

    void Read(const QString& line);
    QString PercentText() const { return FPercentText; }
    QString CountText() const { return FCountText; }
    // A goal changed since the figure was computed: the window greys it out.
    bool Stale() const { return FStale; }
    void MarkStale() { FStale = true; }
    // What a screen reader says after "&Switch".
    QStringList ScreenReaderTexts() const { return {Caption(), FCountText, FPercentText}; }

private:
    bool FStable = true;
    bool FStale = false;
    QString FPercentText, FCountText;
};

struct TShowRate {
    QString PercentText, CountText;
    void Read(const QString& line);
};
