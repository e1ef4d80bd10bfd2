/*
 * Sends one broker call for each clinic query and shapes the answer for the page; the title
 * functions only join texts. Each query cuts the clinic key to its first piece, calls, and then
 * reads the Results of the shared broker, so no other call may come between the two.
 */
#include "utilityreports.h"

#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

namespace UtilityReports {

// A key such as "12;ABC" gives "12"; a key without a semicolon comes back whole.
QString Clinic(const QString& clinicId) {
    return clinicId.section(u';', 0, 0);
}

QString PercentLabel(const QString& clinicName, const QString& line1, const QString& days) {
    if (line1.isEmpty()) return clinicName + u": No Activity Last " + days + u" days.";
    return clinicName + u": " + line1 + u"% Last " + days + u" days.";
}

QString LoadTitle(const QString& clinicName) {
    return clinicName + u": Forty-five Day Clinic Load";
}

QString LostTitle(const QString& clinicName) {
    return clinicName + u": Patients Lost to Follow-Up";
}

TPercentAnswer PercentInGoal(const QString& days, const QString& clinicId,
                             const QString& clinicName) {
    CallRemote(Rpc::Kxpl2Allgoal, {days, Clinic(clinicId)});
    const TResultLines& results = ProvideBroker().Results;
    TPercentAnswer answer;
    if (results.isEmpty()) return answer;
    answer.Answered = true;
    answer.Label = PercentLabel(clinicName, results.first(), days);
    // With one answer line this is an empty list: a percentage, but no patients to name.
    answer.NotAtGoal = results.mid(1);
    return answer;
}

TResultLines ClinicLoad(const QString& clinicId) {
    CallRemote(Rpc::Kxpl2Ptappt, {Clinic(clinicId)});
    return ProvideBroker().Results;
}

TResultLines LostToFollowUp(const QString& days, const QString& clinicId) {
    CallRemote(Rpc::Kxpl2Noact, {days, Clinic(clinicId)});
    const TResultLines& results = ProvideBroker().Results;
    return results.isEmpty() ? TResultLines{NoneLost} : results;
}

} // namespace UtilityReports
