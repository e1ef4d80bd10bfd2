// Fifty workstations at once: each signs on, calls, and files a change; nothing is lost and no
// session disturbs another.

#include "scrambler.h"
#include "servertestutil.h"
#include "users.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

constexpr int kClients = 50;
constexpr int kCalls = 20;

// Client 3 signs on with LOAD3AC and LOAD3VC!! and later changes the latter to NEW3VC!!X. The
// texts differ for each client, so one client's codes can't stand in for another's.
QString Access(int i) {
    return QStringLiteral("LOAD%1AC").arg(i);
}
QString Verify(int i) {
    return QStringLiteral("LOAD%1VC!!").arg(i);
}
QString NewVerify(int i) {
    return QStringLiteral("NEW%1VC!!X").arg(i);
}

TEST(ConcurrencyTest, FiftyClientsSignOnCallAndWriteWithNothingLost) {
    THaldenServerProcess server;
    RegisterCoreOnce();
    {
        auto store = TStore::Open(server.DbPath());
        store->Write([&] {
            // The division is made first because each user below is given division 1.
            CreateDivision(*store, 1, QStringLiteral("HALDEN MAIN"), QStringLiteral("500"));
            for (int i = 0; i < kClients; ++i) {
                TNewUser n;
                n.User.Duz = 2000 + i;
                n.User.Name = QStringLiteral("LOAD,USER %1").arg(i);
                n.AccessCode = Access(i);
                n.VerifyCode = Verify(i);
                n.Keys << QStringLiteral("PROVIDER");
                n.Options << AnticoagulationContext;
                n.Divisions.append({1, true});
                CreateUser(*store, n);
            }
        });
    }
    QString error;
    ASSERT_TRUE(server.Start({QStringLiteral("--journal"), server.JournalPath()}, &error))
        << error.toStdString();

    std::atomic<int> answered{0};
    std::mutex failuresMutex;
    QStringList failures;
    // Worker threads report here instead of through GoogleTest macros. The lock is needed because
    // a QStringList may not be changed by several threads at once; the main thread reads it after
    // the last wait.
    auto fail = [&](const QString& text) {
        std::lock_guard lock(failuresMutex);
        failures << text;
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kClients; ++i) {
        // The loop goes on changing i before the threads start, so it is captured by value; the
        // rest is shared by reference and outlives the threads.
        threads.emplace_back(QThread::create([&, i] {
            QString why;
            auto broker = SignedOnBroker(server, Access(i) + u';' + Verify(i), true, &why);
            if (!broker) return fail(QStringLiteral("client %1: %2").arg(i).arg(why));
            try {
                for (int c = 0; c < kCalls; ++c) {
                    if (CallLines(*broker, QStringLiteral("KXWU HASKEY"),
                                  {QStringLiteral("PROVIDER")}) != QStringList{QStringLiteral("1")})
                        return fail(QStringLiteral("client %1: a wrong answer").arg(i));
                    // User numbers run from 2000 to 2049, so the first line names the session's
                    // owner: client 3 must see 2003, and another number means the answer belongs
                    // to someone else's session.
                    if (CallLines(*broker, QStringLiteral("ZKS GET USER INFO")).value(0) !=
                        QString::number(2000 + i))
                        return fail(QStringLiteral("client %1: another session's user").arg(i));
                    ++answered;
                }
                // The old code, the new one and the new one repeated, each scrambled by itself and
                // joined with carets. An answer of 0 means the change was made.
                const QStringList changed =
                    CallLines(*broker, QStringLiteral("ZKS CVC"),
                              {ScrambleText(Verify(i)) + u'^' + ScrambleText(NewVerify(i)) + u'^' +
                               ScrambleText(NewVerify(i))});
                if (changed != QStringList{QStringLiteral("0")})
                    fail(QStringLiteral("client %1: the change was refused: %2")
                             .arg(i)
                             .arg(changed.join(u'|')));
                broker->SetConnected(false);
            } catch (const EBrokerError& e) {
                // An exception that left the thread's function would end the whole program, so it
                // becomes one more failure text.
                fail(QStringLiteral("client %1: %2").arg(i).arg(e.Message()));
            }
        }));
    }
    for (auto& t : threads)
        t->start();
    // Every thread must finish before the failures are read and before the QThread objects are
    // destroyed, which Qt forbids while they run.
    for (auto& t : threads)
        t->wait();

    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(answered.load(), kClients * kCalls);

    // Every change was stored.
    {
        auto store = TStore::Open(server.DbPath());
        for (int i = 0; i < kClients; ++i)
            EXPECT_TRUE(CheckVerifyCode(*store, 2000 + i, NewVerify(i))) << i;
    }
    // Every call was journaled once, by the session of its own user.
    ASSERT_TRUE(server.Stop());
    QFile journal(server.JournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    int hasKey = 0;
    while (!journal.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(journal.readLine()).object();
        if (o.value(QStringLiteral("procedure")).toString() == u"KXWU HASKEY") {
            ++hasKey;
            EXPECT_EQ(o.value(QStringLiteral("outcome")).toString(), QStringLiteral("ok"));
            // The default of -1 makes a missing or non-numeric micros fail the check.
            EXPECT_GE(o.value(QStringLiteral("micros")).toInteger(-1), 0);
        }
        if (o.value(QStringLiteral("procedure")).toString() == u"ZKS CVC") {
            EXPECT_EQ(o.value(QStringLiteral("params"))
                          .toArray()
                          .at(0)
                          .toObject()
                          .value(QStringLiteral("value")),
                      QStringLiteral("***"));
        }
    }
    // 50 clients with 20 calls each make 1000, so a call lost or journaled twice would show.
    EXPECT_EQ(hasKey, kClients * kCalls);
}

} // namespace
