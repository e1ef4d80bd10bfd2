// What the server stores survives a restart, an orderly one and a crash alike; --demo on a
// database that already holds the demo clinic adds nothing.

#include "scrambler.h"
#include "servertestutil.h"

#include <gtest/gtest.h>

namespace {

// Counts by opening the database file in the test process instead of asking the server, so it
// works both while the server runs and after it has stopped. The core schema is registered before
// the store is opened.
int UserCount(const QString& path) {
    RegisterCoreOnce();
    auto store = TStore::Open(path);
    return int(store->QueryOne("SELECT count(*) FROM users")->at(0).toLongLong());
}

// Signs on with the old code over a connection of its own, then sends old^new^new. Each piece is
// scrambled by itself, so the two separating carets stay readable. Only an answer of the single
// line "0" counts as a change; a failed sign-on gives false as well.
bool ChangeVerify(THaldenServerProcess& server, const QString& access, const QString& from,
                  const QString& to) {
    auto broker = SignedOnBroker(server, access + u';' + from);
    if (!broker) return false;
    return CallLines(*broker, QStringLiteral("ZKS CVC"),
                     {ScrambleText(from) + u'^' + ScrambleText(to) + u'^' + ScrambleText(to)}) ==
           QStringList{QStringLiteral("0")};
}

TEST(RestartTest, AChangedCodeSurvivesAnOrderlyRestartAndACrash) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({}, &error)) << error.toStdString();
    const QStringList firstBanner = server.OutputLines();
    EXPECT_TRUE(
        firstBanner.join(u'\n').contains(QStringLiteral("PLN1DEMO / PLN1DEMO!! / DEMOSIG1")));
    ASSERT_TRUE(ChangeVerify(server, QStringLiteral("PLN1DEMO"), QStringLiteral("PLN1DEMO!!"),
                             QStringLiteral("AFTER1RUN!")));
    EXPECT_TRUE(server.Stop()) << "an orderly stop exits with 0";
    // Taken while no server runs, as the baseline that the second --demo start must leave
    // unchanged.
    const int users = UserCount(server.DbPath());

    ASSERT_TRUE(server.StartDemo({}, &error)) << error.toStdString();
    EXPECT_EQ(UserCount(server.DbPath()), users) << "--demo did not seed again";
    EXPECT_TRUE(SignedOnBroker(server, QStringLiteral("PLN1DEMO;AFTER1RUN!")));
    // If the second start had written the demo codes again, the old code would sign on here and
    // the changed one above would not.
    EXPECT_FALSE(SignedOnBroker(server, QStringLiteral("PLN1DEMO;PLN1DEMO!!")));

    ASSERT_TRUE(ChangeVerify(server, QStringLiteral("PLN1DEMO"), QStringLiteral("AFTER1RUN!"),
                             QStringLiteral("AFTER2RUN!")));
    // The process is killed right after the change was answered with "0", so an answered change
    // must already be in the database. The start that follows leaves --demo out, so only stored
    // data can let the user sign on.
    server.Kill();
    ASSERT_TRUE(server.Start({}, &error)) << error.toStdString();
    EXPECT_TRUE(SignedOnBroker(server, QStringLiteral("PLN1DEMO;AFTER2RUN!")));
}

TEST(RestartTest, DemoOnADatabaseWithOtherDataAddsNothing) {
    THaldenServerProcess server;
    RegisterCoreOnce();
    {
        // The store lives only in this block, so the test's own connection is gone before the
        // server opens the same file.
        auto store = TStore::Open(server.DbPath());
        store->Exec("INSERT INTO users (duz, name) VALUES (1, 'SOMEONE,ELSE')");
    }
    QString error;
    ASSERT_TRUE(server.StartDemo({}, &error)) << error.toStdString();
    // The one foreign row is still alone. The demo user was not added, which is why the default
    // codes fail to sign on in the next line.
    EXPECT_EQ(UserCount(server.DbPath()), 1);
    EXPECT_FALSE(SignedOnBroker(server));
    server.Stop();
    EXPECT_TRUE(server.StandardError().contains(QStringLiteral("nothing was added")));
}

TEST(LeakTest, AServedAndStoppedServerLeavesNoLeak) {
    // Meaningful in the sanitizer build, where the leak checker runs when the server exits.
    THaldenServerProcess server;
    // Has to be set before the start, because a process receives its environment when it is
    // created.
    server.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    QString error;
    ASSERT_TRUE(server.StartDemo({QStringLiteral("--journal"), server.JournalPath()}, &error))
        << error.toStdString();
    {
        auto broker = SignedOnBroker(server);
        ASSERT_TRUE(broker);
        EXPECT_THROW(CallLines(*broker, QStringLiteral("ZZZ UNKNOWN")), EBrokerError);
        TRawClient raw;
        ASSERT_TRUE(raw.Connect(server.Port()));
        ASSERT_TRUE(raw.Handshake());
        // An unreadable request with its end mark, then a call that claims a value of 999 bytes,
        // sends three and never ends. The server is left with a half-read request when this client
        // closes. The literal is split because a digit or the letters A to C after \x01 or \x03
        // would be read as part of the escape.
        raw.Send(QByteArray("garbage\x04[QJN]11302\x01"
                            "0\x03"
                            "ABC50999xyz"));
        // The answer is not checked; waiting for it gives the server up to 500 ms to work on the
        // bytes before the connection closes.
        raw.Read(500);
        EXPECT_FALSE(SignedOnBroker(server, QStringLiteral("PLN1DEMO;WRONG")));
    }
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.StandardError().contains(QStringLiteral("LeakSanitizer")))
        << server.StandardError().toStdString();
}

} // namespace
