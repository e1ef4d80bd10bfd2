/*
 * Packs the visit and its answers into positional arguments: EncounterText builds the second one,
 * and EvxSetParameters puts all eight in the order of the call.
 */
#include "evxfiling.h"

QString EncounterText(const TEncounterFiling& filing, const TEVXData& answers) {
    // Co-signer "12" and user "34" give "12~34"; without a co-signer there is no "~".
    const QString providers =
        filing.CosignerId.isEmpty() ? filing.UserId : filing.CosignerId + u'~' + filing.UserId;
    return providers + u'|' + filing.EncounterExtra + u'|' + filing.VisitTypeCode + u'|' +
           filing.IndicationCode.trimmed() + u'|' + answers.GetSCString();
}

TypedValues EvxSetParameters(const TEVXData& answers, const TEncounterFiling& filing) {
    return {
        filing.PatientId,
        EncounterText(filing, answers),
        filing.EncounterLocation,
        filing.EncounterDateTime,
        filing.ServiceCategory,
        filing.IndicationText,
        QString(filing.AutoPrimaryCode + u'^' + filing.AutoPrimaryText),
        QString(filing.AutoSecondaryCode + u'^' + filing.AutoSecondaryText),
    };
}
