#pragma once
// The write-back of the patient record ("KXPL1 ADDTOP"): one list parameter with the elements
// "0" to "8" (patient, the 20-piece main line, the four memos when they changed or exist, the
// bridging flag and comments, the clinic's location number). The window gathers the values from
// its fields into TAddTopInput; TAddTopList builds the elements and SendAddTop sends them on the
// shared broker (directly, not through the call history), raising EBrokerError on failure.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TAddTopInput {
    QString PatientId;
    QString Goal;
    QString IndicationText, IcdField;
    QString NextDrawText; // next-appointment date, "@" and the time when shown
    QString StartDate, StopDate, Duration;
    bool SignedAgreement = false;
    QString OrientationDate;
    int Complexity = 0;
    bool DischargedFromClinic = false; // "d/c from clinic" ticked
    int MessagePermission = 0;
    int MorningMeds = 0;
    QString EntryStatus;
    int FeeBasis = 0;
    QString UserId;
    int ReminderState = 0;
    QString ReminderDate;
    bool NextDayCallback = false;
    QStringList SpecialInstructions, Risks, MessagePeople, ReminderLines, BridgingComments;
    bool InstructionsChanged = false, RisksChanged = false, PeopleChanged = false;
    bool Bridging = false;
    QString ClinicId;
};

class TAddTopList {
public:
    explicit TAddTopList(const TAddTopInput& input);

    // Subscript and value, "0" to "8" in order.
    const QList<QPair<QString, QString>>& Elements() const { return FElements; }
    QString Value(int subscript) const { return FElements.value(subscript).second; }
    QString MainLine() const { return Value(1); }

private:
    QList<QPair<QString, QString>> FElements;
};

void SendAddTop(const TAddTopList& list);
