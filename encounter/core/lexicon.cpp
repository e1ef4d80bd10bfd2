/*
 * Runs the lexicon calls and reads each reply either from the returned first line or, for a
 * search, from the broker's shared Results.
 */
#include "lexicon.h"

#include "exceptions.h"
#include "integertext.h"
#include "kxfn.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

namespace {

const QString kSubset = QStringLiteral("ICD");

} // namespace

int LexiconMatchCount(const QString& text) {
    const QString reply = CallRemoteLine(Rpc::KxwlexGetfreq, {text});
    const std::optional<int> count = WholeNumberOf(reply);
    if (!count) throw Exception(u'\'' + reply + QStringLiteral("' is not a valid integer value"));
    return *count;
}

void SearchLexicon(QStringList& Dest, const QString& Text, int LexApp, bool I10Active, bool Extend,
                   double Date) {
    // All three conditions must hold; an extended search outside ICD-10 mode takes the other call,
    // with 1 as its fourth argument.
    if (LexApp == LexAppDiagnosis && Extend && I10Active)
        CallRemote(Rpc::KxwlexGeti10dx, {Text, Date});
    else
        CallRemote(Rpc::Kxwevx4Lex, {Text, kSubset, Date, Extend ? 1 : 0, true});
    // The lines are taken from the shared broker straight after the call that produced them.
    CopyLines(ProvideBroker().Results.toStringList(), Dest);
}

QString LexiconCodeFor(int entry, double date) {
    return PieceAt(CallRemoteLine(Rpc::KxwevxLexcode, {entry, kSubset, date}), u'^', 1);
}
