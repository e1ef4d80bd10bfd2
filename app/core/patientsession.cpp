/*
 * Fills the run's shared state from the answer lines and passes parts of it on to the record, the
 * time in range and the visit entry. ReadPatientLine has to run before ReadRecord, which puts
 * PatientName into the reminder message, and ReadRecord before LoadTimeInRange and StartEntry,
 * which use the record's goal and entry status. A due reminder travels from ReadRecord to
 * TakeDueReminder through ReminderState and ReminderMessage.
 */
#include "patientsession.h"

#include "integertext.h"
#include "kxfn.h"

void TPatientSession::ReadPatientLine(const QString& line) {
    const auto p = [&](int n) { return PieceAt(line, u'^', n); };
    PatientId = p(1);
    PatientName = p(2);
    PatientSex = p(3);
    PatientSSN = FormatSsn(p(6));
    NoteDate = p(7).left(8);
    ClinicId = p(8);
    // A limit that is not a positive whole number would close the program at once.
    const int seconds = IntegerOr(p(9), 0);
    TimeoutSeconds = seconds > 0 ? seconds : DefaultTimeoutSeconds;
    EncounterDateTime = p(10);
}

void TPatientSession::ReadProviderLine(const QString& line) {
    UserId = PieceAt(line, u'^', 1);
    UserName = PieceAt(line, u'^', 2);
    UserShortName = PieceAt(line, u'^', 3);
}

void TPatientSession::ReadRecord(const QStringList& lines, const QDate& today) {
    Record.Read(lines);
    RecordRead = true;
    NoDrawDays = Record.NoDrawDays;
    ReminderState = Record.HasReminder() ? 1 : 0;
    // Cleared first, so that a message from a record read earlier does not remain when this one
    // has nothing due.
    ReminderMessage.clear();
    if (Record.ReminderDue(today)) {
        ReminderMessage = QStringLiteral("Anticoagulation Reminder message for ") + PatientName +
                          QStringLiteral(": ") + QStringLiteral("\r\n") +
                          Record.ReminderAnnouncement();
        ReminderState = 2;
    }
}

void TPatientSession::LoadTimeInRange(const QDate& today) {
    TimeInRange.SetResults(TTimeInRange::FromChart(Chart), today);
    TimeInRange.SetGoal(Record.Goal);
}

void TPatientSession::SetGoal(const QString& goal) {
    Record.Goal = goal;
    TimeInRange.SetGoal(goal);
    GoalFigures.MarkStale();
}

QString TPatientSession::ReminderHeading() const {
    return QStringLiteral("Anticoagulation Reminder message for ") + PatientName;
}

QString TPatientSession::TakeDueReminder() {
    if (ReminderState != 2) return QString();
    // Lowering the state makes a second call return an empty text; ReminderMessage itself is kept.
    ReminderState = 1;
    return ReminderMessage;
}

QString TPatientSession::FormatSsn(const QString& digits) {
    // Only nine ASCII digits are split 3-2-4; anything else, such as a number that already has
    // hyphens, comes back unchanged.
    bool allDigits = digits.size() == 9;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') allDigits = false;
    if (!allDigits) return digits;
    return digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5);
}

QString TPatientSession::LetterNameFor(const QString& name, const QString& sex) {
    QString title;
    if (sex == u"M")
        title = QStringLiteral("Mr. ");
    else if (sex == u"F")
        title = QStringLiteral("Ms. ");
    // The name is expected as "last,first": "SMITH,ANN" with "F" gives "Ms. ANN SMITH". Any sex
    // other than "M" or "F" gets no title.
    return title + name.section(u',', 1) + u' ' + name.section(u',', 0, 0);
}

std::optional<QString> TPatientSession::PatientSwitch(const QStringList& arguments) {
    std::optional<QString> value;
    for (const QString& argument : arguments) {
        if (!argument.contains(u'=')) continue;
        // A bare "D=" sets an empty string, which differs from nullopt, and a later match
        // overwrites an earlier one.
        if (argument.section(u'=', 0, 0).compare(u"D", Qt::CaseInsensitive) == 0)
            value = argument.section(u'=', 1, 1);
    }
    return value;
}

void TPatientSession::StartEntry() {
    // The index alone tells whether an entry is continued; without one, the visit code in HandOver
    // is not passed on.
    const bool continued = HandOver.ContinuedEntryIndex >= 0;
    Entry.Start(Labs.LastInrValue, Labs.LastInrDate, NoteDate,
                continued ? HandOver.ContinuedVisitCode : QString(),
                Record.EntryStatus == QStringLiteral("TEMPSAVE"));
}
