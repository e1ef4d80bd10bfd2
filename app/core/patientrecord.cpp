/*
 * Splits the record's answer lines into fields and derives from them the captions, flags and texts
 * that the pages show. Read fills the fields; the other methods are const and work from the
 * current field values at each call, so a later change to Goal or StopDate shows without another
 * Read. Stop date and complexity overlap: either one can mark the patient as inactive.
 */
#include "patientrecord.h"

#include "datetext.h"
#include "integertext.h"
#include "kxfn.h"

namespace {

QString Line(const QStringList& lines, int n) {
    return n < lines.size() ? lines[n] : QString();
}

// The memo values: piece 2 up to the first empty piece.
QStringList MemoLines(const QString& line, int first = 2) {
    QStringList values;
    const QStringList pieces = line.split(u'^');
    // Pieces count from 1, so piece 2 is index 1. The first empty piece ends the list:
    // "x^Ann^^Bob" yields only "Ann".
    for (qsizetype i = first - 1; i < pieces.size() && !pieces[i].isEmpty(); ++i)
        values << pieces[i];
    return values;
}

} // namespace

void TPatientRecord::Read(const QStringList& lines) {
    SpecialInstructions = MemoLines(Line(lines, 0));
    Risks = MemoLines(Line(lines, 1));
    MessagePeople = MemoLines(Line(lines, 2));
    ReminderText = MemoLines(Line(lines, 4));
    const QString bridging = Line(lines, 5);
    Bridging = PieceAt(bridging, u'^', 1) == u"1";
    BridgingComments = MemoLines(bridging);

    const QString main = Line(lines, 3);
    const auto p = [&](int n) { return PieceAt(main, u'^', n); };
    Goal = p(2);
    // Piece 3 carries both name and code, as "name=code".
    IndicationName = PieceAt(p(3), u'=', 1);
    IndicationCode = PieceAt(p(3), u'=', 2);
    NextAppointment = p(4);
    StartDate = p(5);
    StopDate = p(6);
    Duration = p(7);
    SignedAgreement = p(8);
    OrientationDate = p(9);
    Complexity = WholeNumberOf(p(10));
    MessagePermission = WholeNumberOf(p(11));
    MorningMeds = WholeNumberOf(p(12));
    EntryStatus = p(13);
    FeeBasis = WholeNumberOf(p(14)).value_or(0);
    FeeExpiration = p(15);
    StandingOrderExpiration = p(17);
    ReminderDate = p(18);
    Locked = PieceAt(p(19), u'|', 1) == u"1";
    // The holder's name is kept only while the flag is "1", so LockedBy stays empty for a free
    // chart even if the piece names someone.
    LockedBy = Locked ? PieceAt(p(19), u'|', 2) : QString();
    NoDrawDays = p(21);
}

QString TPatientRecord::ChartTitle() const {
    return Goal.isEmpty() ? QStringLiteral("INR") : QStringLiteral("INR  (Goal: ") + Goal + u')';
}

QString TPatientRecord::NextAppointmentDate() const {
    return NextAppointment.section(u'@', 0, 0);
}
QString TPatientRecord::NextAppointmentTime() const {
    // Takes everything after the first "@"; without one the time is empty and the whole text
    // counts as the date.
    return NextAppointment.section(u'@', 1);
}

QTime TPatientRecord::NextAppointmentClockTime() const {
    const QString time = NextAppointmentTime().simplified().toUpper();
    if (time.isEmpty()) return {};
    // The forms are tried in order and the first that reads the whole text wins: "14:05" fails the
    // three with AM or PM and is read by "H:mm". Upper case and single blanks were made above to
    // suit them.
    for (const char* format : {"h:mm AP", "h:mmAP", "h:mm:ss AP", "H:mm", "H:mm:ss"}) {
        const QTime t = QTime::fromString(time, QString::fromLatin1(format));
        if (t.isValid()) return t;
    }
    return {};
}

bool TPatientRecord::NextAppointmentTimeShown(bool appointmentTimeEnabled) const {
    const QString time = NextAppointmentTime().trimmed().toUpper();
    if (!appointmentTimeEnabled || time.isEmpty()) return false;
    // Midnight in any of the forms a time is written in.
    const QString digits = QString(time).remove(u':').remove(u' ').remove(u'.');
    // Midnight is treated as no time given. "12:00 am" has become "1200AM" here and is hidden,
    // while noon stays "1200PM" and is shown.
    return digits != u"0000" && digits != u"000000" && digits != u"1200AM" && digits != u"0" &&
           digits != u"00";
}

bool TPatientRecord::DischargedFromClinic() const {
    return StopDate == u"Inactive" || Complexity == 2;
}

bool TPatientRecord::ComplexityLabelShown() const {
    // This asks whether a complexity was read at all, not whether it is 0. The stop date decides
    // only when there is none; a stored 0 hides the label.
    if (!Complexity) return StopDate == u"Inactive";
    return *Complexity == 1 || *Complexity == 2;
}

QString TPatientRecord::ComplexityLabelCaption() const {
    // The inactive stop date wins over complexity 1.
    return StopDate == u"Inactive" || Complexity == 2 ? QStringLiteral("Inactive Patient")
                                                      : QStringLiteral("Complex Patient");
}

QString TPatientRecord::SignedAgreementText() const {
    if (SignedAgreement == u"Y") return QStringLiteral("Pt has a signed agreement.");
    if (SignedAgreement == u"N") return QStringLiteral("NO signed agreement.");
    // Any value other than "Y" or "N", an empty one included, ends here.
    return QStringLiteral("Pt does not have a signed agreement.");
}

bool TPatientRecord::ReminderDue(const QDate& today) const {
    const QDate date = ReadDateText(ReminderDate);
    // The validity test is needed because an invalid QDate compares as earlier than a valid one,
    // so an unreadable date would otherwise be due at once. A reminder dated today is due.
    return HasReminder() && date.isValid() && date <= today;
}

QString TPatientRecord::ReminderButtonCaption() const {
    return HasReminder() ? QStringLiteral("View &Reminder") : QString();
}

QString TPatientRecord::ReminderAnnouncement() const {
    QString text;
    for (const QString& piece : ReminderText)
        text += u' ' + piece;
    return text;
}

std::array<bool, 5> TPatientRecord::NoDrawWeekdays() const {
    // Index 0 is Monday, digit "1". Order and repeats in NoDrawDays do not matter, and other
    // characters are ignored.
    std::array<bool, 5> days{};
    for (int d = 0; d < 5; ++d)
        days[size_t(d)] = NoDrawDays.contains(QChar(u'1' + d));
    return days;
}

bool TPatientRecord::NoDrawRestricted() const {
    for (bool day : NoDrawWeekdays())
        if (day) return true;
    return false;
}

QString TPatientRecord::NoDrawText() const {
    // The names after Monday bring their own leading blank, so "135" reads "Mon Wed Fri".
    static const char16_t* const names[] = {u"Mon", u" Tues", u" Wed", u" Thur", u" Fri"};
    const auto days = NoDrawWeekdays();
    QString text;
    for (int d = 0; d < 5; ++d)
        if (days[size_t(d)]) text += QString::fromUtf16(names[d]);
    return text;
}

QString TPatientRecord::ChartInUseText(const QString& patientName) const {
    return QStringLiteral("Chart for ") + patientName +
           QStringLiteral(" not accessible; in use by ") + LockedBy + u'.';
}
