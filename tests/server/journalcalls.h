#pragma once
// The calls halden-server wrote to its journal (--journal FILE), one JSON object per line, with
// the parameters' values in order.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct TJournalCall {
    int Session = 0;
    qint64 User = 0;
    QString Procedure;
    QString Outcome;
    QStringList Params;
    QString Note; // what the procedure added, if anything
};

inline QList<TJournalCall> ReadJournal(const QString& path) {
    QList<TJournalCall> calls;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return calls;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        TJournalCall call;
        call.Session = o.value(QStringLiteral("session")).toInt();
        call.User = qint64(o.value(QStringLiteral("user")).toDouble());
        call.Procedure = o.value(QStringLiteral("procedure")).toString();
        call.Outcome = o.value(QStringLiteral("outcome")).toString();
        call.Note = o.value(QStringLiteral("note")).toString();
        for (const auto& p : o.value(QStringLiteral("params")).toArray())
            call.Params << p.toObject().value(QStringLiteral("value")).toString();
        calls << call;
    }
    return calls;
}

// The calls of the session that asked for the patient, from `first` on.
inline QList<TJournalCall> PatientSessionCalls(const QList<TJournalCall>& journal,
                                               qsizetype first = 0) {
    int session = -1;
    for (qsizetype i = first; i < journal.size() && session < 0; ++i)
        if (journal[i].Procedure == u"KXPL PATIENT") session = journal[i].Session;
    QList<TJournalCall> calls;
    for (qsizetype i = first; i < journal.size(); ++i)
        if (journal[i].Session == session) calls << journal[i];
    return calls;
}
