#pragma once
// The named text parameters of the two patient letters and the texts they are made of: the
// next-appointment text, the tablet fraction texts, the dates in the letters' formats, the
// parameters both letters share and those of each letter. Plain functions of plain values; the
// letters' frame gathers the values from the session and its page and hands the result to the
// report project. Dates are written in US English ("Monday, December 21, 2026"), as the short
// dates of this program are month first.

#include "clinicconfig.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>

// The parameters to set, in order, and those the letter must leave unset.
struct TLetterParams {
    QList<QPair<QString, QString>> Set;
    QStringList Unset;
    // The value set for `name`, or a null string.
    QString Value(const QString& name) const;
    bool Has(const QString& name) const;
};

// What both letters print, from the clinic, the patient and the Exit page.
struct TLetterCommon {
    TClinicConfiguration Clinic;
    QString LetterName;
    std::array<QString, 4> Address; // lblSadr1, lblSadr2, lblSadr3, lblCSZ
    QString ShownInrDate;           // the INR date as the panel shows it (short date)
    QDate Today;
    QDate NextDraw;
    QTime NextDrawTime; // the appointment time field
};

struct TCompletedVisitValues {
    QString ShownInr;
    std::array<QString, 7> DayTablets, DayMg; // as the day fields show them, Sunday first
    QString StrengthText;
    QString AddText; // LetterAddText
    QString Note;    // LetterNote
    QString UserName;
    QString Calendar; // the calendar page's lines; empty leaves the page out
};

namespace LetterText {
inline const QString CompletedVisitTemplate = QStringLiteral("CVisit.rav");
inline const QString CompletedVisitReport = QStringLiteral("VComp");
inline const QString MissedAppointmentTemplate = QStringLiteral("MAppt.rav");
inline const QString MissedAppointmentReport = QStringLiteral("rptNoShow");
inline const QString TollFreeTag = QStringLiteral("or call Toll-free:");
inline const QString FaxPrefix = QStringLiteral("FAX:      ");
inline const QString InvalidReturnDate =
    QStringLiteral("You must select a future Return Date to send a Letter.");
inline const QString InvalidReturnDateCaption = QStringLiteral("Invalid Return Date for Letter");
inline const QString LineLimit =
    QStringLiteral("Space on letter will not accept more than 5 lines of text.");
inline const QString LineLimitCaption = QStringLiteral("Line Limit Exceded");
inline constexpr int MissedAppointmentLines = 5;
} // namespace LetterText

// "dddd, MMMM d, yyyy": "Monday, December 21, 2026".
QString LongDateText(const QDate& day);
// "mmmm dd, yyyy": "December 01, 2026".
QString LetterDateText(const QDate& day);
// A day's tablets as the letter prints them: "1.5" gives "1½", "0.5" "½", "2.25" "2¼", "0.75"
// "¾"; any other text stays as it is ("1", "2.50", "1.33").
QString TabletFractionText(const QString& tablets);
// The next draw in the long date format, " at " and the time ("09:30 AM") when times are in use,
// then the ending the clinic's mode gives ("." for 0 or 1, " in the morning." for 2,
// " in the afternoon." for 3, " per Lab procedures as directed." for 4, nothing otherwise).
QString NextAppointmentText(const QDate& draw, const QTime& time, bool timeInUse, int mode);
// The folder's text put before the template's name; a relative result is taken from the
// program's shared data folder `dataFolder`, as an installed program finds its files there.
QString ReportTemplatePath(const QString& reportFolder, const QString& name,
                           const QString& dataFolder);
// The parameter names of one weekday's tablets and milligrams ("SUNT", "SUNM"), Sunday first.
QString DayTabletsParam(int day);
QString DayMgParam(int day);

TLetterParams CommonLetterParams(const TLetterCommon& common);
TLetterParams CompletedVisitParams(const TLetterCommon& common,
                                   const TCompletedVisitValues& values);
// `missed` is the appointment missed; `memoLines` the instructions' lines.
TLetterParams MissedAppointmentParams(const TLetterCommon& common, const QDate& missed,
                                      const QStringList& memoLines);
