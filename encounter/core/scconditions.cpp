/*
 * Fetches the question flags and the disability text for a patient; the first reply is parsed by
 * ReadSCConditions, the second is copied line by line.
 */
#include "scconditions.h"

#include "kxfn.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

TSCConditions ReadSCConditions(const QString& reply) {
    TSCConditions c;
    // The rows hold references into `c`, so the loop fills the result directly, and their order
    // must match the reply's fields. "1^0;0;1^1" allows service connection and ionizing radiation,
    // the latter with its default flag, and leaves the rest false.
    const struct {
        bool& Allow;
        bool& Dflt;
    } questions[] = {
        {c.SCAllow, c.SCDflt}, {c.AOAllow, c.AODflt},   {c.IRAllow, c.IRDflt},
        {c.ECAllow, c.ECDflt}, {c.MSTAllow, c.MSTDflt}, {c.HNCAllow, c.HNCDflt},
        {c.CVAllow, c.CVDflt}, {c.SHDAllow, c.SHDDflt},
    };
    const TPieces fields(reply, u';');
    int n = 1;
    for (const auto& question : questions) {
        const QString field = fields.Piece(n++).toString();
        question.Allow = PieceAt(field, u'^', 1) == u"1";
        question.Dflt = PieceAt(field, u'^', 2) == u"1";
        c.AskAny = c.AskAny || question.Allow;
    }
    return c;
}

TSCConditions FetchSCConditions(const QString& patientId, const QString& encounterDateTime,
                                const QString& encounterLocation) {
    return ReadSCConditions(
        CallRemoteLine(Rpc::KxwevxScsel, {patientId, encounterDateTime, encounterLocation}));
}

void FetchSCDisabilityText(const QString& patientId, QStringList& lines) {
    CallRemote(Rpc::KxwevxScdis, {patientId});
    CopyLines(ProvideBroker().Results.toStringList(), lines);
}
