// The shared context's procedures on the real server: a login token signs on the user it was
// issued to once and only while valid, the store keeps its hash only, the journal never shows
// it, and the vault answer joins to the configured passcode.

#include "servertestutil.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class CcowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(
            FServer.StartDemo({QStringLiteral("--ccow-passcode"), QStringLiteral("Vault-77x"),
                               QStringLiteral("--journal"), FServer.JournalPath()},
                              &error))
            << error.toStdString();
        FFirst = SignedOnBroker(FServer, QStringLiteral("PLN1DEMO;PLN1DEMO!!"), false, &error);
        ASSERT_TRUE(FFirst) << error.toStdString();
    }
    // A second workstation application signing on with the token as its login handle.
    bool SignOnWith(const QString& token, QString* duz = nullptr) {
        TRPCBroker broker;
        FServer.Prepare(broker, QString());
        broker.StratumLogIn = false;
        broker.LogIn.Mode = TLoginMode::lmAppHandle;
        broker.LogIn.LogInHandle = token;
        broker.ShowErrorMsgs = TShowErrorMsgs::semQuiet;
        // Without a contextor a handle sign-on names its division in advance.
        broker.LogIn.Division = FFirst->User.Division;
        broker.SetConnected(true);
        if (duz) *duz = broker.User.DUZ;
        return broker.Connected();
    }
    THaldenServerProcess FServer;
    std::unique_ptr<TRPCBroker> FFirst;
};

TEST_F(CcowServerTest, ATokenSignsOnItsUserOnce) {
    const QStringList answer = CallLines(*FFirst, QStringLiteral("ZKS GET CCOW TOKEN"));
    ASSERT_EQ(answer.size(), 2);
    const QString token = answer[0];
    EXPECT_TRUE(token.startsWith(u'~'));
    EXPECT_GE(token.size(), 40);
    EXPECT_EQ(answer[1], FFirst->User.DUZ + QStringLiteral("@HALDEN.TEST"));
    QString duz;
    EXPECT_TRUE(SignOnWith(token, &duz));
    EXPECT_EQ(duz, FFirst->User.DUZ);
    EXPECT_FALSE(SignOnWith(token)) << "a token is good for one sign-on";
    EXPECT_FALSE(SignOnWith(QStringLiteral("~") + QString(43, u'A')));

    // Neither the journal nor standard error ever holds the token.
    QFile journal(FServer.JournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray lines = journal.readAll();
    EXPECT_TRUE(lines.contains("ZKS GET CCOW TOKEN"));
    EXPECT_FALSE(lines.contains(token.toLatin1()));
    EXPECT_FALSE(FServer.StandardError().contains(token));
}

TEST_F(CcowServerTest, TheStoreKeepsOnlyTheHashAndAnExpiredTokenIsRefused) {
    const QString token = CallLines(*FFirst, QStringLiteral("ZKS GET CCOW TOKEN")).value(0);
    {
        const auto store = TStore::Open(FServer.DbPath());
        const auto rows = store->Query("SELECT token_hash FROM ccow_tokens");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(
            rows[0][0].toString(),
            QString::fromLatin1(
                QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()));
        store->Exec("UPDATE ccow_tokens SET expires = expires - 100000");
    }
    EXPECT_FALSE(SignOnWith(token));
}

TEST_F(CcowServerTest, TheVaultLinesJoinToThePasscode) {
    const QStringList lines = CallLines(*FFirst, QStringLiteral("ZKS CCOW VAULT PARAM"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0] + lines[1], QStringLiteral("Vault-77x"));
}

} // namespace
