/*
 * Holds the date and time rules for planning the next draw and for coding a visit by its INR date.
 * CheckDrawDay talks to the user through message boxes; the other rules only compute from their
 * arguments, with today passed in. Restricted days travel as a string of digits that match Qt's
 * weekday numbers, which lets the check and the label look them up directly.
 */
#include "drawdate.h"

#include "datetext.h"
#include "messagebox.h"

namespace {

bool Asked(const QString& text, const QString& caption) {
    return TopMessageBox(text, caption, MsgBox::IconQuestion | MsgBox::YesNo) == MsgBox::IdYes;
}

// Keeps what stands before the first '@'; a text without one is read whole.
QDate DatePart(const QString& text) {
    return ReadDateText(text.section(u'@', 0, 0));
}

} // namespace

TDrawDayCheck CheckDrawDay(const QDate& date, bool restrictionsShown, const QString& noDrawDays) {
    using namespace DrawDateText;
    TDrawDayCheck check{date, true};
    if (date.dayOfWeek() == Qt::Saturday && !Asked(Saturday, SaturdayCaption))
        check.Date = date.addDays(2);
    else if (date.dayOfWeek() == Qt::Sunday && !Asked(Sunday, SundayCaption))
        check.Date = date.addDays(1);
    const int weekday = check.Date.dayOfWeek();
    // A weekend day the user confirmed is 6 or 7 and skips this test. A Tuesday is 2, so it is
    // refused when the digits contain '2'.
    if (restrictionsShown && weekday >= Qt::Monday && weekday <= Qt::Friday &&
        noDrawDays.contains(QChar(u'0' + weekday))) {
        TopMessageBox(NoDrawDay, NoDrawDayCaption, MsgBox::IconWarning | MsgBox::Ok);
        check.MayStay = false;
    }
    return check;
}

QDate PlusDays(const QString& shownInrDate, int days, const QDate& today) {
    const QDate inr = ReadDateText(shownInrDate);
    const QDate from = (inr.isValid() ? inr : today).addDays(days);
    // With an INR of 1 March and 14 days, 15 March stands if today is 10 March; if today is 20
    // March the result is 3 April.
    return from < today ? today.addDays(days) : from;
}

QDate RefusedDrawDate(const QString& nextAppointment, const QDate& today) {
    const QDate planned = DatePart(nextAppointment);
    return planned.isValid() ? planned : today;
}

TAppointmentTime AcceptAppointmentTime(const QTime& chosen, const QTime& lastAccepted) {
    // Comparing the hour alone lets 17:59 through and stops 18:00. Seconds are dropped from an
    // accepted time.
    if (chosen.isValid() && chosen.hour() >= 7 && chosen.hour() <= 17)
        return {QTime(chosen.hour(), chosen.minute()), false};
    return {lastAccepted, true};
}

QString NoDrawDaysFrom(const TNoDrawBoxes& boxes) {
    QString days;
    for (int d = 0; d < 5; ++d)
        if (boxes[size_t(d)]) days += QChar(u'1' + d);
    return days;
}

QString NoDrawLabelText(const QString& noDrawDays) {
    static const char16_t* const names[] = {u"Mon", u" Tues", u" Wed", u" Thurs", u" Fri"};
    QString text;
    // The spaces belong to the names: "13" gives "Mon Wed", while "2" alone gives " Tues" with its
    // leading space.
    for (int d = 0; d < 5; ++d)
        if (noDrawDays.contains(QChar(u'1' + d))) text += QString::fromUtf16(names[d]);
    return text;
}

std::optional<int> VisitCodeForInrDate(const QString& inrDate, const QString& nextAppointment) {
    const QDate inr = DatePart(inrDate);
    const QDate planned = DatePart(nextAppointment);
    if (!inr.isValid() || !planned.isValid()) return std::nullopt;
    // Positive when the INR is later than planned: planned 10 May and taken 11 May gives 1, taken
    // 8 May gives -2 and so code 0.
    const qint64 days = planned.daysTo(inr);
    return days <= 0 ? 0 : days == 1 ? 1 : 2;
}
