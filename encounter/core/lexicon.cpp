#include "lexicon.h"

#include "exceptions.h"
#include "kxfn.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

#include <QRegularExpression>

namespace {

const QString kSubset = QStringLiteral("ICD");

// A whole number in int range: an optional sign and decimal digits, nothing else.
bool ReadWholeNumber(const QString& text, int& value) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return false;
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

int LexiconMatchCount(const QString& text) {
    const QString reply = CallRemoteLine(Rpc::KxwlexGetfreq, {text});
    int count = 0;
    if (!ReadWholeNumber(reply, count))
        throw Exception(u'\'' + reply + QStringLiteral("' is not a valid integer value"));
    return count;
}

void SearchLexicon(QStringList& Dest, const QString& Text, int LexApp, bool I10Active, bool Extend,
                   double Date) {
    if (LexApp == LexAppDiagnosis && Extend && I10Active)
        CallRemote(Rpc::KxwlexGeti10dx, {Text, Date});
    else
        CallRemote(Rpc::Kxwevx4Lex, {Text, kSubset, Date, Extend ? 1 : 0, true});
    CopyLines(ProvideBroker().Results, Dest);
}

QString LexiconCodeFor(int entry, double date) {
    return PieceAt(CallRemoteLine(Rpc::KxwevxLexcode, {entry, kSubset, date}), u'^', 1);
}
