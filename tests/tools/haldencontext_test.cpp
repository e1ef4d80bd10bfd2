// The shared clinical context end to end with the real programs: halden-context on loopback,
// halden-server, a broker that signs on with codes and publishes its user, and halden-call in a
// second process signing on from the context without codes.

#include "contextor.h"
#include "haldenserverprocess.h"
#include "rpcbroker.h"
#include "sharedcontext.h"
#include "socketio.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The same passcode goes into the manager's file, to the server and to each participant. A test
// that wants a refusal passes a different one.
const QString kPasscode = QStringLiteral("Vault-77x");

// A halden-context process on a free loopback port with its passcode file.
class TContextManagerProcess {
public:
    // Port 0 lets the system pick a free port, so the real address is known only from the first
    // line the program prints. Call Url() only after this has returned true.
    bool Start(QString* error) {
        const QString file = FDir.path() + QStringLiteral("/passcode");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(kPasscode.toUtf8() + '\n');
        // Closing flushes the buffered write. It has to come before the process starts, or the
        // manager could read an empty file.
        f.close();
        FProcess.start(TestEnv::BinDir() + QStringLiteral("/halden-context"),
                       {QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--passcode-file"), file});
        // Waiting for output as well as for the start means the manager is already listening when
        // Start returns. On a timeout or an early exit, its error output explains the failure.
        if (!FProcess.waitForStarted(30000) || !FProcess.waitForReadyRead(30000)) {
            *error = QString::fromLocal8Bit(FProcess.readAllStandardError());
            return false;
        }
        const QString line = QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        if (!line.startsWith(u"listening on ")) {
            *error = line;
            return false;
        }
        FUrl = QUrl(QStringLiteral("http://") + line.mid(13) + u'/');
        return true;
    }
    // Asks the process to end, kills it after ten seconds, and waits again so that it is gone
    // before the QProcess member is destroyed.
    ~TContextManagerProcess() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000)) FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    QUrl Url() const { return FUrl; }

private:
    // Declared before FProcess and so destroyed after it: the directory with the passcode file
    // outlasts the process that uses it.
    QTemporaryDir FDir;
    QProcess FProcess;
    QUrl FUrl;
};

struct TRun {
    int Status = -1;
    QStringList Out;
    QString Err;
};

// Runs a manager and a server that share the passcode, new for each test, so that no participant
// or context item carries over. The brokers and contextors live in the test process, while
// halden-call runs as a separate one.
class SharedContextEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The login token is reached through free functions and not through a broker, so it could
        // outlive a test. It is cleared before and after each one.
        ClearContextLoginToken();
        QString error;
        ASSERT_TRUE(FManager.Start(&error)) << error.toStdString();
        ASSERT_TRUE(FServer.StartDemo({QStringLiteral("--ccow-passcode"), kPasscode}, &error))
            << error.toStdString();
    }
    void TearDown() override { ClearContextLoginToken(); }

    // halden-call with the context and no codes.
    TRun CallFromContext(const QString& passcode = kPasscode) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Codes inherited from the developer's environment would let halden-call sign on without
        // the context and hide a failure, so both are removed.
        env.remove(QStringLiteral("HALDEN_ACCESS"));
        env.remove(QStringLiteral("HALDEN_VERIFY"));
        env.insert(QStringLiteral("HALDEN_CONTEXT_PASSCODE"), passcode);
        p.setProcessEnvironment(env);
        p.start(TestEnv::BinDir() + QStringLiteral("/halden-call"),
                {QStringLiteral("--server"), FServer.Host(), QStringLiteral("--port"),
                 QString::number(FServer.Port()), QStringLiteral("--context-manager"),
                 FManager.Url().toString(), QStringLiteral("ZKS GET USER INFO")});
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        TRun r;
        r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.Err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // Declared first and so destroyed last: the server stops before the manager does.
    TContextManagerProcess FManager;
    THaldenServerProcess FServer;
};

TEST_F(SharedContextEndToEnd, TheUserPublishedByOneBrokerSignsOnASecondProcess) {
    // The observer joins before the broker connects, since it must already be a participant to be
    // told of the change. Its filter names the user subject.
    THttpContextor observer(FManager.Url());
    observer.Run(QStringLiteral("observer"), kPasscode, QStringLiteral("user"), false);

    // Declared before the broker, which keeps a pointer to it, so the contextor is destroyed after
    // the broker.
    THttpContextor contextor(FManager.Url());
    TRPCBroker first;
    FServer.Prepare(first);
    // Has to be set before SetConnected, because signing on is what publishes the user to the
    // context.
    first.Contextor = &contextor;
    first.SetConnected(true);
    ASSERT_TRUE(first.Connected());

    QString coupon;
    // Waits up to thirty seconds for the accepted change, so the context read below already holds
    // the published user.
    EXPECT_EQ(observer.WaitForNotification(std::chrono::seconds(30), &coupon),
              u"ContextChangesAccepted");
    EXPECT_FALSE(coupon.isEmpty());
    const TContextItemCollection published = observer.GetCurrentContext();
    QStringList names;
    for (const TContextItem& item : published.Items())
        names << item.Name;
    // List equality covers the order too: the five items must come back in this sequence with
    // nothing added.
    EXPECT_EQ(names, (QStringList{CcowItem::LogonId, CcowItem::LogonToken, CcowItem::LogonName,
                                  CcowItem::Vpid, CcowItem::UserName}));
    EXPECT_EQ(published.Present(CcowItem::LogonToken)->Value, ContextLoginToken());
    EXPECT_EQ(published.Present(CcowItem::UserName)->Value, first.User.Name);
    EXPECT_EQ(first.CCOWLogonIDValue, first.User.DUZ + QStringLiteral("@HALDEN.TEST"));

    // With its codes removed, the second process can identify the user only by the token in the
    // context. The first two lines it prints are compared with the first broker's DUZ and name.
    const TRun second = CallFromContext();
    ASSERT_EQ(second.Status, 0) << second.Err.toStdString();
    EXPECT_EQ(second.Out.value(0), first.User.DUZ);
    EXPECT_EQ(second.Out.value(1), first.User.Name);

    // The token was good for that one sign-on.
    const TRun third = CallFromContext();
    EXPECT_EQ(third.Status, 1);
    EXPECT_TRUE(third.Err.contains(u"Sign-on was not completed.")) << third.Err.toStdString();
}

TEST_F(SharedContextEndToEnd, AWrongPasscodeDoesNotJoin) {
    THttpContextor intruder(FManager.Url());
    // A try block is used in place of EXPECT_THROW so that the message can be checked as well: it
    // has to mention the passcode.
    try {
        intruder.Run(QStringLiteral("intruder"), QStringLiteral("guess"), QStringLiteral("*"),
                     false);
        ADD_FAILURE() << "joined with a wrong passcode";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(u"passcode")) << e.Message().toStdString();
    }
    EXPECT_FALSE(intruder.Joined());
    // The same wrong passcode through the real program: it cannot join, has no codes to fall back
    // on, and so exits with 1.
    const TRun call = CallFromContext(QStringLiteral("guess"));
    EXPECT_EQ(call.Status, 1);
}

// One raw HTTP exchange with the manager: the status line and the body.
std::pair<QByteArray, QByteArray> Exchange(const QUrl& url, const QByteArray& request) {
    // Writes to the socket directly so that a test can send requests of its own making, such as a
    // coupon that was never issued. A failed connection returns two empty arrays, which fail the
    // callers' status checks.
    const SocketIo::Handle s =
        SocketIo::ConnectByName(url.host(), url.port(), std::chrono::seconds(10), nullptr);
    if (s == SocketIo::InvalidHandle) return {};
    SocketIo::SendAll(s, request);
    QByteArray answer;
    char buffer[4096];
    // One deadline covers the whole answer and is not renewed for each piece. The loop ends when
    // Receive returns zero or less.
    const SocketIo::Deadline deadline = SocketIo::Clock::now() + std::chrono::seconds(30);
    for (qsizetype n; (n = SocketIo::Receive(s, buffer, sizeof buffer, deadline)) > 0;)
        answer.append(buffer, n);
    SocketIo::Close(s);
    // The status line runs up to the first line break. The body starts after the blank line, whose
    // four characters "\r\n\r\n" are skipped.
    return {answer.left(answer.indexOf("\r\n")), answer.mid(answer.indexOf("\r\n\r\n") + 4)};
}

TEST_F(SharedContextEndToEnd, OnlyJoinedParticipantsReadAndOneChangesAtATime) {
    THttpContextor a(FManager.Url());
    a.Run(QStringLiteral("a"), kPasscode, QStringLiteral("*"), false);
    // Participant a has joined, yet this request names coupon 1, which the manager must not
    // recognise. Knowing the method names is not enough to read the context.
    const QByteArray body = "interface=ContextData&method=GetItemValues&participantCoupon=1";
    const auto forged = Exchange(
        FManager.Url(), "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\n\r\n" + body);
    EXPECT_TRUE(forged.first.startsWith("HTTP/1.1 403")) << forged.first.constData();
    EXPECT_TRUE(forged.second.contains("UnknownParticipant"));
    // The same parameters in a GET are refused for the method alone, with 405 and not 403.
    const auto get = Exchange(FManager.Url(), "GET /?" + body + " HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(get.first.startsWith("HTTP/1.1 405")) << get.first.constData();

    THttpContextor b(FManager.Url());
    b.Run(QStringLiteral("b"), kPasscode, QStringLiteral("*"), false);
    // While a has a change open, b cannot start one. Ending a's change without committing still
    // frees the context, so b's second attempt goes through.
    a.StartContextChange();
    EXPECT_THROW(b.StartContextChange(), Exception);
    a.EndContextChange(false, {});
    EXPECT_NO_THROW(b.StartContextChange());
}

TEST_F(SharedContextEndToEnd, AChangeReplacesTheSubjectAndKeepsTheOthers) {
    THttpContextor a(FManager.Url());
    a.Run(QStringLiteral("a"), kPasscode, QStringLiteral("*"), false);
    THttpContextor b(FManager.Url());
    // The filter limits what b is notified of, not what it can read: GetCurrentContext below also
    // gives b the user item.
    b.Run(QStringLiteral("b"), kPasscode, QStringLiteral("patient"), false);
    // Makes one complete change as participant a. With commit false the items are handed over but
    // must leave the context as it was.
    const auto change = [&](const QList<TContextItem>& items, bool commit) {
        TContextItemCollection c;
        for (const TContextItem& i : items)
            c.Add(i.Name, i.Value);
        a.StartContextChange();
        a.EndContextChange(commit, c);
    };
    // The name goes in with mixed case and is looked up below in lower case, so item names must
    // match regardless of case.
    change({{QStringLiteral("Patient.Id.MRN"), QStringLiteral("1001")},
            {QStringLiteral("user.co.name"), QStringLiteral("DOE,JO")}},
           true);
    // Names only the user subject: ROE,AL replaces DOE,JO while the patient item from the first
    // change stays. The change to 9999 after it is not committed, so 1001 remains.
    change({{QStringLiteral("user.co.name"), QStringLiteral("ROE,AL")}}, true);
    change({{QStringLiteral("patient.id.mrn"), QStringLiteral("9999")}}, false);
    const TContextItemCollection now = b.GetCurrentContext();
    ASSERT_EQ(now.Count(), 2);
    EXPECT_EQ(now.Present(QStringLiteral("patient.id.mrn"))->Value, u"1001");
    EXPECT_EQ(now.Present(QStringLiteral("user.co.name"))->Value, u"ROE,AL");
    // b hears of the patient change only, a of none (its own changes).
    EXPECT_EQ(b.WaitForNotification(std::chrono::seconds(30)), u"ContextChangesAccepted");
    // A zero wait only looks at what has already arrived, so this shows that the first
    // notification was the only one.
    EXPECT_TRUE(b.WaitForNotification(std::chrono::milliseconds(0)).isEmpty());
    EXPECT_TRUE(a.WaitForNotification(std::chrono::milliseconds(0)).isEmpty());
}

} // namespace
