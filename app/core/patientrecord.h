#pragma once
// The patient's anticoagulation record from "KXPL1 ACDATA" (six lines: special instructions,
// risks, message people, the main record, the reminder, bridging) and the display effects the
// top panel, Demographics and Pt Preferences pages take from it. In the memo lines the values
// run from piece 2 to the first empty piece. Reading never fails: missing lines and pieces read
// as empty, and a piece that is not a whole number leaves its choice unchanged.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

struct TPatientRecord {
    QStringList SpecialInstructions, Risks, MessagePeople, ReminderText, BridgingComments;
    bool Bridging = false;

    // Line 4.
    QString Goal;
    QString IndicationName, IndicationCode;
    QString NextAppointment;
    QString StartDate, StopDate, Duration;
    QString SignedAgreement;
    QString OrientationDate;
    std::optional<int> Complexity;
    std::optional<int> MessagePermission;
    std::optional<int> MorningMeds;
    QString EntryStatus;
    int FeeBasis = 0;
    QString FeeExpiration, StandingOrderExpiration;
    QString ReminderDate;
    QString LockedBy; // the other user holding the chart; empty when free
    bool Locked = false;
    QString NoDrawDays;

    void Read(const QStringList& lines);

    // Chart title and goal choice.
    QString ChartTitle() const;
    // The next draw: date and time texts, and whether the time field shows it.
    QString NextAppointmentDate() const;
    QString NextAppointmentTime() const;
    // The time part as a clock time ("10:30 AM", "14:05", "9:05 pm"); invalid when there is none
    // or it cannot be read.
    QTime NextAppointmentClockTime() const;
    bool NextAppointmentTimeShown(bool appointmentTimeEnabled) const;
    // Stop date.
    bool Undetermined() const { return StopDate == u"Indefinite"; }
    bool DischargedFromClinic() const;
    // Complexity: the label, the two choices and the draw group.
    bool ComplexityLabelShown() const;
    QString ComplexityLabelCaption() const;
    bool StandardSelected() const { return Complexity == 0; }
    bool ComplexSelected() const { return Complexity == 1; }
    bool NextAppointmentHidden() const { return Complexity == 2; }
    // Agreement.
    bool SignedAgreementTicked() const { return SignedAgreement == u"Y"; }
    QString SignedAgreementText() const;
    // Preferences.
    bool MessageMachineTicked() const { return MessagePermission == 2; }
    bool MorningMedsTicked() const { return MorningMeds == 1; }
    bool MessagePeopleTicked() const {
        return !MessagePeople.isEmpty() && !MessagePeople.first().isEmpty();
    }
    // Reminder.
    bool HasReminder() const { return !ReminderDate.isEmpty(); }
    bool ReminderDue(const QDate& today) const;
    QString ReminderButtonCaption() const;
    // The reminder text as announced: every piece preceded by one space.
    QString ReminderAnnouncement() const;
    // Bridging.
    bool BridgingCommentsShown() const { return !BridgingComments.isEmpty(); }
    // No-draw days, Monday to Friday, and the "Do NOT draw on:" text.
    std::array<bool, 5> NoDrawWeekdays() const;
    bool NoDrawRestricted() const;
    QString NoDrawText() const;
    // The message that ends the run when another user holds the chart.
    QString ChartInUseText(const QString& patientName) const;
};

namespace RecordText {
inline const QString ChartUnavailable = QStringLiteral("Chart Unavailable");
inline const QString ReviseCaption = QStringLiteral("&Revise");
} // namespace RecordText
