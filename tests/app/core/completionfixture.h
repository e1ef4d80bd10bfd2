#pragma once
// The completion of a visit against a real halden-server with the demo clinic and a call
// journal for the whole suite: Start runs one patient's real start-up, and the filing calls of a
// test are those its session made afterwards, as the journal holds them.

#include "datetext.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "patientsession.h"
#include "recordwriteback.h"
#include "rpcbroker.h"
#include "startup.h"
#include "visitcompletion.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

class CompletionServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FServer = std::make_unique<THaldenServerProcess>();
        FReady = FServer->StartDemo({QStringLiteral("--journal"), FServer->JournalPath()});
    }
    static void TearDownTestSuite() { FServer.reset(); }
    void SetUp() override { ASSERT_TRUE(FReady) << FServer->StandardError().toStdString(); }
    void TearDown() override { ShutdownCallLayer(); }

    // The start-up for `patient` signed on with `codes`; the shown INR is 2.4 of today and no
    // note is prepared.
    void Start(const QString& patient = QStringLiteral("1001"),
               const QString& codes = QStringLiteral("PLN1DEMO;PLN1DEMO!!")) {
        const qsizetype before = ReadJournal(FServer->JournalPath()).size();
        ProvideBroker().AccessVerifyCodes = codes;
        TStartup startup(FSession, FHooks);
        ASSERT_TRUE(startup.Run({QStringLiteral("S=127.0.0.1"),
                                 QStringLiteral("P=") + QString::number(FServer->Port()),
                                 QStringLiteral("D=") + patient}));
        const QList<TJournalCall> calls =
            PatientSessionCalls(ReadJournal(FServer->JournalPath()), before);
        ASSERT_FALSE(calls.isEmpty());
        FSessionId = calls.first().Session;
        FMark = ReadJournal(FServer->JournalPath()).size();
        ASSERT_TRUE(FSession.Clinic);
        FSession.Entry.ShownInr = QStringLiteral("2.4");
        FSession.Entry.ShownInrDate = TVisitEntry::DateText(Today());
        FSession.NoteId.clear();
    }
    static QDate Today() { return QDate::currentDate(); }
    // A draw two weeks on that is not the planned one.
    QDate FutureDraw() const {
        QDate draw = Today().addDays(14);
        if (draw == ReadDateText(FSession.Record.NextAppointmentDate())) draw = draw.addDays(1);
        return draw;
    }
    // A visit that passes every check, the draw two weeks on.
    TVisitCompletionInput Input() const { return PassingVisit(FSession, Today(), FutureDraw()); }

    // The calls of this test's session after its start-up, but the keep-alive.
    QList<TJournalCall> Filed() const {
        QList<TJournalCall> ours;
        const QList<TJournalCall> journal = ReadJournal(FServer->JournalPath());
        for (qsizetype i = FMark; i < journal.size(); ++i)
            if (journal[i].Session == FSessionId && !journal[i].Procedure.startsWith(u"QJN "))
                ours << journal[i];
        return ours;
    }
    QStringList FiledProcedures() const {
        QStringList names;
        for (const TJournalCall& c : Filed())
            names << c.Procedure;
        return names;
    }
    TJournalCall FiledCall(const QString& procedure) const {
        for (const TJournalCall& c : Filed())
            if (c.Procedure == procedure) return c;
        ADD_FAILURE() << "not called: " << procedure.toStdString();
        return {};
    }
    // The list parameter of this session's last call of `procedure`, values in subscript order.
    QStringList ListValues(const QString& procedure) const {
        QFile file(FServer->JournalPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList values;
        qsizetype line = 0;
        while (!file.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
            if (line++ < FMark || o.value(QStringLiteral("session")).toInt() != FSessionId ||
                o.value(QStringLiteral("procedure")).toString() != procedure)
                continue;
            values.clear();
            const QJsonArray entries = o.value(QStringLiteral("params"))
                                           .toArray()
                                           .at(0)
                                           .toObject()
                                           .value(QStringLiteral("entries"))
                                           .toArray();
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QJsonArray pair = entries.at(i).toArray();
                EXPECT_EQ(pair.at(0).toString(), QString::number(i));
                values << pair.at(1).toString();
            }
        }
        return values;
    }

    static inline std::unique_ptr<THaldenServerProcess> FServer;
    static inline bool FReady = false;
    TPatientSession FSession;
    TStartupHooks FHooks;
    int FSessionId = -1;
    qsizetype FMark = 0;
};
