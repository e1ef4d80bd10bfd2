#pragma once
// The Utilities page's record unlock: the clinic's patients from "KXPL1 GETPT" (number ^ name ^
// last 4 of the SSN ^ ...), shown as pieces 2 and 3 at tab positions 5 and 45, and
// "KXPL1 UNLOCK" for the chosen one. Broker errors propagate.

#include <QString>
#include <QStringList>

class TRecordUnlock {
public:
    static constexpr int NameTabPosition = 5;
    static constexpr int SsnTabPosition = 45;
    inline static const QString Caption = QStringLiteral("Anticoagulation Clinic Patient List:");
    inline static const QString ColumnHeading = QStringLiteral("Last 4 SSN");
    inline static const QString ScreenReaderPrompt =
        QStringLiteral("Type patient name, last initial/last 4, or use the up or down cursor keys "
                       "to find the patient whose "
                       "record you wish to unlock.");

    // Fills the patient list.
    void Load();
    const QStringList& Patients() const { return FPatients; }
    // Unlocks the patient of `line` (piece 1); nothing is sent for an empty choice.
    static bool Unlock(const QString& line);

private:
    QStringList FPatients;
};
