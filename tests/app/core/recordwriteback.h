#pragma once
// The record write-back that stores the session's record as it was read: tests change one value
// of it and check what the server keeps. And a visit that passes every check, built on it.

#include "addtoplist.h"
#include "patientsession.h"
#include "visitcompletion.h"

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

// A visit that passes every check: a subsequent office visit for atrial fibrillation, 5 mg a day,
// a comment, the next draw on `nextDraw` at 10:30 with a local INR draw where the clinic orders
// one.
inline TVisitCompletionInput PassingVisit(const TPatientSession& s, const QDate& today,
                                          const QDate& nextDraw) {
    TVisitCompletionInput in;
    in.Today = today;
    in.NextDraw = nextDraw;
    in.AppointmentTime = QTime(10, 30);
    in.InrOrder = s.Clinic->InrOrderEnabled();
    in.VisitType = TVisitType::SubsequentOffice;
    in.IcdField = QStringLiteral("I48.91");
    in.ClinicChosen = true;
    in.CommentsText = QStringLiteral("Feels well.");
    in.DayMg.fill(QStringLiteral("5"));
    in.WeekMgText = QStringLiteral("35");
    in.IndicationText = QStringLiteral("A Fib");
    in.GoalText = QStringLiteral("2.0-3.0");
    in.Header = RecordWriteBack(s);
    return in;
}
