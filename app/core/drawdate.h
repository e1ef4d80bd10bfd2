#pragma once
// The next draw on the Exit page: the weekend and no-draw-day check of a chosen date
// (`CheckDrawDay`, which asks its questions and shows its warning through TopMessageBox), the
// "+ &14 days" and "+ &28 days" rule, the date a refused one goes back to, the appointment
// time's accepted hours, the draw restrictions as digits and as the "Do NOT draw on:" text, and
// the visit code an INR date gives. No widgets; user-interface thread only.

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

// The five restriction boxes, Monday to Friday.
using TNoDrawBoxes = std::array<bool, 5>;

struct TDrawDayCheck {
    QDate Date;          // the date, moved on to Monday when a weekend day was answered No
    bool MayStay = true; // false: the date falls on a no-draw day
};

// A Saturday or Sunday asks whether it is meant; No moves it on to the Monday. With draw
// restrictions in force (`noDrawDays` of the shown restriction panel, digits 1 Monday to
// 5 Friday), a date that then falls on one of them warns and may not stay; the moved Monday is
// checked too, so a date that stays is always one the patient may be drawn on.
TDrawDayCheck CheckDrawDay(const QDate& date, bool restrictionsShown, const QString& noDrawDays);

// "+ &14 days" / "+ &28 days": the shown INR date (today when none) plus `days`, or today plus
// `days` when that is before today.
QDate PlusDays(const QString& shownInrDate, int days, const QDate& today);

// A refused date goes back to the record's next appointment, today when there is none.
QDate RefusedDrawDate(const QString& nextAppointment, const QDate& today);

// The appointment time accepts 07:00 to 17:59; any other time goes back to `lastAccepted`.
struct TAppointmentTime {
    QTime Time;
    bool SetBack = false;
    QString Text() const { return Time.toString(QStringLiteral("HH:mm")); }
};
TAppointmentTime AcceptAppointmentTime(const QTime& chosen, const QTime& lastAccepted);
// The draw time shown when the record names none: within the hours a time may take, so a visit
// filed without touching it never carries a time the clinic would refuse.
inline const QTime DefaultAppointmentTime{9, 0};

// The restriction boxes as digits "1" Monday to "5" Friday, in that order.
QString NoDrawDaysFrom(const TNoDrawBoxes& boxes);
// "&OK" of the restrictions: "Mon", " Tues", " Wed", " Thurs", " Fri" for the digits present.
QString NoDrawLabelText(const QString& noDrawDays);

// The visit code an INR date gives against the next appointment planned at the last visit:
// 0 on the day (or before it), 1 a day later, 2 later still. nullopt when either date cannot be
// read, and the code stays what it was.
std::optional<int> VisitCodeForInrDate(const QString& inrDate, const QString& nextAppointment);

namespace DrawDateText {
inline const QString Saturday =
    QStringLiteral("You've selected a Saturday. Are you sure?\r\n\r\n(If not, we'll increment the "
                   "draw date to Monday).");
inline const QString SaturdayCaption = QStringLiteral("Saturday Draw Date");
inline const QString Sunday =
    QStringLiteral("You've selected a Sunday. Are you sure?\r\n\r\n(If not, we'll increment the "
                   "draw date to Monday).");
inline const QString SundayCaption = QStringLiteral("Sunday Draw Date");
inline const QString NoDrawDay =
    QStringLiteral("This is a \"no draw\" day, please use calender to adjust it.");
inline const QString NoDrawDayCaption = QStringLiteral("No Draw Day");
inline const QString ChangesOnCompletion =
    QStringLiteral("Changes will be made upon completion of the visit.");
inline const QString ChangesOnCompletionCaption = QStringLiteral("Changes Applied on Completion");
} // namespace DrawDateText
