#pragma once
// The record write-back that stores the session's record as it was read: tests change one value
// of it and check what the server keeps.

#include "addtoplist.h"
#include "patientsession.h"

inline TAddTopInput RecordWriteBack(const TPatientSession& s) {
    const TPatientRecord& r = s.Record;
    TAddTopInput in;
    in.PatientId = s.PatientId;
    in.Goal = r.Goal;
    in.IndicationText = r.IndicationName;
    in.IcdField = r.IndicationCode;
    in.NextDrawText = r.NextAppointment;
    in.StartDate = r.StartDate;
    in.StopDate = r.StopDate;
    in.Duration = r.Duration;
    in.SignedAgreement = r.SignedAgreementTicked();
    in.OrientationDate = r.OrientationDate;
    in.Complexity = r.Complexity.value_or(0);
    in.MessagePermission = r.MessagePermission.value_or(0);
    in.MorningMeds = r.MorningMeds.value_or(0);
    in.FeeBasis = r.FeeBasis;
    in.UserId = s.UserId;
    in.ReminderState = s.ReminderState;
    in.ReminderDate = r.ReminderDate;
    in.ReminderLines = r.ReminderText;
    in.SpecialInstructions = r.SpecialInstructions;
    in.Risks = r.Risks;
    in.MessagePeople = r.MessagePeople;
    in.Bridging = r.Bridging;
    in.BridgingComments = r.BridgingComments;
    in.ClinicId = s.ClinicId;
    return in;
}
