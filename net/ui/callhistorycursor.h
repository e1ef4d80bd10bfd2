#pragma once
// Which call of the history the call history window shows: the newest when it opens, stepping
// back ("Prev") to the oldest and forward ("Next") to the newest it saw at opening. Calls made
// while the window is open are not reached. Plain value; no widgets.

#include <QString>

class TCallHistoryCursor {
public:
    // `count` entries recorded when the window opened.
    explicit TCallHistoryCursor(int count)
        : FRetained(count - 1)
        , FCurrent(count - 1) {}

    int Retained() const { return FRetained; }
    int Current() const { return FCurrent; }
    bool IsEmpty() const { return FRetained < 0; }
    // An empty history has nothing to step to.
    void Prev() {
        if (!IsEmpty()) FCurrent = FCurrent - 1 > 0 ? FCurrent - 1 : 0;
    }
    void Next() {
        if (!IsEmpty()) FCurrent = FCurrent + 1 < FRetained ? FCurrent + 1 : FRetained;
    }
    QString PositionText() const {
        return QStringLiteral("Last Call Minus: ") + QString::number(FRetained - FCurrent);
    }

private:
    int FRetained;
    int FCurrent;
};

// The history's capacity from the "Max Calls Retained" text: the whole number typed, else 5.
inline int RetainedCallsFromText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 5;
}
