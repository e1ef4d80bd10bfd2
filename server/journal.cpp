/*
 * Turns each finished call into one line of JSON and appends it to the journal file. Write does
 * the masking itself, from the parameter positions the entry names; BuiltInSecrets supplies such
 * positions for known procedures. Open must succeed before sessions start, and without it Write
 * does nothing.
 */
#include "journal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The same length for every value, so the journal does not show how long a code was.
const QString kMask = QStringLiteral("***");

QString TypeName(TParamType t) {
    switch (t) {
    case TParamType::literal:
        return QStringLiteral("literal");
    case TParamType::reference:
        return QStringLiteral("reference");
    case TParamType::list:
        return QStringLiteral("list");
    case TParamType::global:
        return QStringLiteral("global");
    case TParamType::empty:
        return QStringLiteral("empty");
    case TParamType::stream:
        return QStringLiteral("stream");
    case TParamType::undefined:
        break;
    }
    return QStringLiteral("undefined");
}

} // namespace

// The positions count from zero, so {1} means the second parameter. Names must match exactly; an
// unknown procedure gives an empty list.
QList<int> TJournal::BuiltInSecrets(const QString& procedure) {
    static const QList<std::pair<QString, QList<int>>> table = {
        {QStringLiteral("ZKS AV CODE"), {0}},       {QStringLiteral("ZKS CVC"), {0}},
        {QStringLiteral("ZKS SIGNON SETUP"), {0}}, // the security phrase or workstation identity
        {QStringLiteral("ZKS ESSO VALIDATE"), {0}}, {QStringLiteral("ZKS IAM BIND USER"), {1}},
        {QStringLiteral("KXPL SIGCHECK"), {0}},     {QStringLiteral("NTQ SIGN RECORD"), {1}},
    };
    for (const auto& [name, indexes] : table)
        if (name == procedure) return indexes;
    return {};
}

bool TJournal::Open(const QString& path, QString* error) {
    FFile.setFileName(path);
    // Append keeps the lines of earlier runs.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error =
            QStringLiteral("cannot open the journal \"%1\": %2").arg(path, FFile.errorString());
        return false;
    }
    return true;
}

void TJournal::Write(const TJournalEntry& e) {
    // This test is made without the lock, so the file must not be opened while sessions are
    // already writing.
    if (!FFile.isOpen()) return;
    QJsonArray params;
    if (e.Params) {
        for (size_t i = 0; i < e.Params->size(); ++i) {
            const Wire::TWireParam& p = (*e.Params)[i];
            const bool secret = e.SecretParams.contains(int(i));
            QJsonObject o{{QStringLiteral("type"), TypeName(p.Type)}};
            // In a list only the values are masked and the subscripts stay readable. An empty
            // parameter is written with its type alone.
            if (p.Type == TParamType::list || p.Type == TParamType::global) {
                QJsonArray entries;
                for (const auto& [sub, value] : p.Pairs)
                    entries.append(QJsonArray{sub, secret ? kMask : value});
                o.insert(QStringLiteral("entries"), entries);
            } else if (p.Type != TParamType::empty) {
                o.insert(QStringLiteral("value"), secret ? kMask : p.Value);
            }
            params.append(o);
        }
    }
    // QJsonObject sorts its keys, so the order here is not the order in the file. A message
    // without a procedure name gets null there, not an empty string.
    QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("session"), e.Session},
        {QStringLiteral("user"), e.User},
        {QStringLiteral("procedure"),
         e.Procedure.isEmpty() ? QJsonValue() : QJsonValue(e.Procedure)},
        {QStringLiteral("params"), params},
        {QStringLiteral("lines"), e.Lines},
        {QStringLiteral("outcome"), e.Outcome},
        {QStringLiteral("ms"), e.Milliseconds},
        {QStringLiteral("micros"), e.Microseconds},
    };
    if (!e.Note.isEmpty()) line.insert(QStringLiteral("note"), e.Note);
    // Compact JSON escapes line breaks inside strings, so the added newline is the only one and an
    // entry stays on one line.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // The line is built before the lock is taken; sessions wait for each other only during the
    // write and flush, which keeps their lines from mixing.
    std::lock_guard lock(FMutex);
    FFile.write(bytes);
    FFile.flush();
}
