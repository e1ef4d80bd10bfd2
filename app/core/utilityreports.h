#pragma once
// The Utilities page's three clinic queries: the percent in goal ("KXPL2 ALLGOAL"), the 45-day
// clinic load ("KXPL2 PTAPPT") and the patients lost to follow-up ("KXPL2 NOACT"), each for the
// clinic of the first ";"-piece of the clinic key, and the texts the page shows with their
// answers. The day counts are sent exactly as typed. Broker errors propagate; no widgets.

#include "resultlines.h"

#include <QString>

namespace UtilityReports {

inline const QString NotAtGoalCaption =
    QStringLiteral("Patients not at goal at last visit (or no last INR):");
inline const QString LoadHeading = QStringLiteral("Date / Total Patients");
inline const QString NoneLost = QStringLiteral("No patient lost to follow-up noted");
inline const QString DefaultDays = QStringLiteral("30");
constexpr int DaysMaxLength = 3;

struct TPercentAnswer {
    bool Answered = false;  // false: no result lines, the page shows nothing more
    QString Label;          // lblXPC
    TResultLines NotAtGoal; // memXPC
};

QString Clinic(const QString& clinicId);

// `line1` is the first answer line: the percentage, empty when there was no activity.
QString PercentLabel(const QString& clinicName, const QString& line1, const QString& days);
QString LoadTitle(const QString& clinicName);
QString LostTitle(const QString& clinicName);

TPercentAnswer PercentInGoal(const QString& days, const QString& clinicId,
                             const QString& clinicName);
TResultLines ClinicLoad(const QString& clinicId);
// The patients, or the one line NoneLost.
TResultLines LostToFollowUp(const QString& days, const QString& clinicId);

} // namespace UtilityReports
