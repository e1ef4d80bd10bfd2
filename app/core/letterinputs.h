#pragma once
// What the letters take from outside the session: the Exit page's next draw (date and time
// field), the day the user works on, the note editor's state and the weekly schedule as the
// "New Flow Sheet Entry" day fields show it. The main window implements it; tests fill it in.
// No widgets; user-interface thread only.

#include <QDate>
#include <QString>
#include <QTime>
#include <array>

struct TLetterSchedule {
    std::array<QString, 7> DayTablets, DayMg; // Sunday first, as shown
    QString StrengthText;
    double Strength = 5;
};

class TLetterInputs {
public:
    virtual ~TLetterInputs() = default;
    virtual QDate NextDrawDate() const = 0;
    virtual QTime NextDrawTime() const = 0;
    virtual QDate Today() const = 0;
    // The Exit page's next draw date takes the focus (a letter was refused for it).
    virtual void FocusDrawDate() = 0;
    virtual bool NoteEditorEmpty() const = 0;
    virtual TLetterSchedule Schedule() const = 0;
};
