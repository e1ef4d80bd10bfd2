// The server list: parsing, the merge of the two lists, the default entry, the choice with no,
// one and two entries (the "Connect To" dialog driven), adding a server and the address lookup.

#include "registry.h"
#include "rpcconfig.h"
#include "serverlist.h"
#include "testdialogs.h"
#include "testenv.h"

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>

namespace {

using namespace DialogInput;

// Checks the server list from single lines up to the "Connect To" dialog and the name lookup. The
// fixture empties the Servers key of both registry roots before and after each of its tests, so a
// test sees just the entries it writes with Add. ChooseServer reads those entries and, where a
// choice is needed, opens dialogs that run inside the call; their actions must therefore be queued
// in FDialogs beforehand. The parsing and lookup tests need no entries and run without the
// fixture.
class ServerListTest : public ::testing::Test {
protected:
    ServerListTest() { Clear(); }
    ~ServerListTest() override { Clear(); }

    // A value is deleted by its name, which is the part of the listed line before the first equals
    // sign: "halden.example,9200=nurse" deletes "halden.example,9200", the same name that Add
    // wrote.
    static void Clear() {
        for (const TRegistryRoot root : {TRegistryRoot::LocalMachine, TRegistryRoot::CurrentUser}) {
            for (const QString& line : ReadRegistryValueList(root, RegistryKey::Servers))
                if (!line.isEmpty())
                    DeleteRegistryValue(root, RegistryKey::Servers, line.section(u'=', 0, 0));
        }
    }
    // The name is "server,port" and the data is the SSH user. The list joins the two with an
    // equals sign, so a name "training,9300" with empty data is listed as "training,9300=".
    static void Add(TRegistryRoot root, const char* name, const char* data) {
        WriteRegistryValue(root, RegistryKey::Servers, QString::fromLatin1(name),
                           QString::fromLatin1(data));
    }

    TMessageBoxScript FBoxes{FailTest};
    TTestDialogs FDialogs;
};

TEST(ServerPairTest, Parts) {
    struct TCase {
        const char* Line;
        const char* Server;
        const char* Port;
        const char* Ssh;
    } cases[] = {
        {"halden.example,9200=nurse", "halden.example", "9200", "nurse"},
        {"halden.example,9200=", "halden.example", "9200", ""},
        {"BROKERSERVER,9200", "BROKERSERVER", "9200", ""},
        {"10.0.0.5,abc=x=y", "10.0.0.5", "abc", "x=y"},
        {"lonely", "lonely", "", ""},
        {"", "", "", ""},
    };
    for (const TCase& c : cases) {
        const TServerEntry e = ParseServerPair(QString::fromLatin1(c.Line));
        EXPECT_EQ(e.Server, QString::fromLatin1(c.Server)) << c.Line;
        EXPECT_EQ(e.Port, QString::fromLatin1(c.Port)) << c.Line;
        EXPECT_EQ(e.SshUser, QString::fromLatin1(c.Ssh)) << c.Line;
    }
}

TEST(ServerPairTest, AddressTexts) {
    struct TCase {
        const char* Server;
        bool Address;
        bool DottedIPv4;
    } cases[] = {
        {"10.1.2.3", true, true}, {"FE80::1", true, false},   {"fe80::1", false, false},
        {"::1", true, false},     {"halden", false, false},   {"", false, false},
        {"10.1.2", true, false},  {"256.1.1.1", true, false}, {"BEEF", true, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsAddressText(QString::fromLatin1(c.Server)), c.Address) << c.Server;
        EXPECT_EQ(IsDottedIPv4(QString::fromLatin1(c.Server)), c.DottedIPv4) << c.Server;
    }
}

// The texts put into server and ssh beforehand show that both are overwritten, ssh even with an
// empty text. The default is also written for the current user, so the next choice finds one
// entry.
TEST_F(ServerListTest, NoEntriesWriteAndUseTheDefaultWithoutDialog) {
    QString server = QStringLiteral("x"), port, ssh = QStringLiteral("y");
    EXPECT_EQ(ChooseServer(&server, &port, &ssh), 1);
    EXPECT_EQ(server, QStringLiteral("BROKERSERVER"));
    EXPECT_EQ(port, QStringLiteral("9200"));
    EXPECT_EQ(ssh, QString());
    EXPECT_EQ(ReadRegistryValueList(TRegistryRoot::CurrentUser, RegistryKey::Servers),
              QStringList{QStringLiteral("BROKERSERVER,9200=")});
    EXPECT_EQ(FDialogs.Shown().size(), 0);
}

// The shared entry has the same name and the same data under both roots, so its two lines are
// equal and one is dropped.
TEST_F(ServerListTest, TheSameEntryInBothListsIsListedOnce) {
    Add(TRegistryRoot::LocalMachine, "halden.example,9200", "nurse");
    Add(TRegistryRoot::CurrentUser, "halden.example,9200", "nurse");
    Add(TRegistryRoot::CurrentUser, "training,9300", "");
    EXPECT_EQ(ServerPairs(), (QStringList{QStringLiteral("halden.example,9200=nurse"),
                                          QStringLiteral("training,9300=")}));
}

// Port 9201 differs from the default 9200, so the answer can only have come from the entry.
TEST_F(ServerListTest, OneEntryIsTheAnswerWithoutDialog) {
    Add(TRegistryRoot::LocalMachine, "halden.example,9201", "nurse");
    QString server, port, ssh;
    EXPECT_EQ(ChooseServer(&server, &port, &ssh), 1);
    EXPECT_EQ(server, QStringLiteral("halden.example"));
    EXPECT_EQ(port, QStringLiteral("9201"));
    EXPECT_EQ(ssh, QStringLiteral("nurse"));
    EXPECT_EQ(FDialogs.Shown().size(), 0);
}

TEST_F(ServerListTest, TwoEntriesAreChosenInConnectTo) {
    // Both servers are address texts, so the dialog fills its labels at once and the checks need
    // not wait for a lookup.
    Add(TRegistryRoot::LocalMachine, "10.0.0.7,9200", "");
    Add(TRegistryRoot::CurrentUser, "FE80::7,9300", "nurse");
    // The action is queued under the class name of the dialog it is meant for, and that name is
    // what makes the static_cast to TrpcConfig valid.
    FDialogs.Expect(QStringLiteral("TrpcConfig"), [](QDialog& d) {
        auto& dialog = static_cast<TrpcConfig&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connect To"));
        EXPECT_EQ(dialog.cboServer->currentIndex(), 0);
        EXPECT_EQ(dialog.pnlAddress->text(),
                  QStringLiteral("10.0.0.7")); // an address needs no lookup
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.btnOK->isDefault());
        dialog.cboServer->setCurrentIndex(1);
        EXPECT_EQ(dialog.pnlAddress->text(), QStringLiteral("FE80::7"));
        EXPECT_EQ(dialog.pnlPort->text(), QStringLiteral("9300"));
        EXPECT_EQ(dialog.pnlSSHUsername->text(), QStringLiteral("nurse"));
        Click(d, "btnOK");
    });
    QString server, port, ssh;
    EXPECT_EQ(ChooseServer(&server, &port, &ssh), 1);
    EXPECT_EQ(server, QStringLiteral("FE80::7"));
    EXPECT_EQ(port, QStringLiteral("9300"));
    EXPECT_EQ(ssh, QStringLiteral("nurse"));
}

// Cancel is told by the result 2 alone. The three variables keep their old values, so a caller has
// to look at the result before using them.
TEST_F(ServerListTest, CancelLeavesTheAnswerAlone) {
    Add(TRegistryRoot::LocalMachine, "10.0.0.7,9200", "");
    Add(TRegistryRoot::LocalMachine, "10.0.0.8,9200", "");
    FDialogs.Expect(QStringLiteral("TrpcConfig"), [](QDialog& d) { Click(d, "btnCancel"); });
    QString server = QStringLiteral("before"), port = QStringLiteral("1"),
            ssh = QStringLiteral("u");
    EXPECT_EQ(ChooseServer(&server, &port, &ssh), 2);
    EXPECT_EQ(server, QStringLiteral("before"));
    EXPECT_EQ(port, QStringLiteral("1"));
    EXPECT_EQ(ssh, QStringLiteral("u"));
}

TEST_F(ServerListTest, NewAddsACurrentUserEntryAndSelectsIt) {
    Add(TRegistryRoot::LocalMachine, "10.0.0.7,9200", "");
    Add(TRegistryRoot::LocalMachine, "10.0.0.8,9200", "");
    // The add dialog runs inside the click on "&New"; when it is over, the new line is chosen.
    FDialogs
        .Expect(QStringLiteral("TrpcConfig"),
                [](QDialog& d) {
                    auto& config = static_cast<TrpcConfig&>(d);
                    // The actions are queued in the order the dialogs open, not the order they
                    // close: TrpcConfig is first, although it is still open while TfrmAddServer
                    // runs.
                    Click(d, "btnNew");
                    EXPECT_EQ(config.cboServer->currentText(),
                              QStringLiteral("192.168.1.20,port nine=pln"));
                    EXPECT_EQ(config.pnlAddress->text(), QStringLiteral("192.168.1.20"));
                    EXPECT_EQ(config.pnlPort->text(), QStringLiteral("port nine"));
                    Click(d, "btnOK");
                })
        .Expect(QStringLiteral("TfrmAddServer"), [](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Server"));
            Type(d, "edtAddress", QStringLiteral("192.168.1.20"));
            Type(d, "edtPortNumber", QStringLiteral("port nine")); // stored as typed
            Type(d, "edtSSHusername", QStringLiteral("pln"));
            Click(d, "btnOK");
        });
    QString server, port, ssh;
    EXPECT_EQ(ChooseServer(&server, &port, &ssh), 1);
    EXPECT_EQ(server, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(port, QStringLiteral("port nine"));
    EXPECT_EQ(ssh, QStringLiteral("pln"));
    // The new entry goes to the current user even though the two entries already listed belong to
    // the machine. Its value name holds the typed port unchanged.
    EXPECT_EQ(ReadRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Servers,
                                QStringLiteral("192.168.1.20,port nine")),
              QStringLiteral("pln"));
}

// Start returns a text when it can answer at once, be it an address or a message. An empty result
// means that a lookup has begun and Finished will bring the answer.
TEST(HostLookupTest, ImmediateAnswers) {
    THostLookup lookup;
    EXPECT_EQ(lookup.Start(QString()), QStringLiteral("No Name to Resolve!"));
    EXPECT_EQ(lookup.Start(QStringLiteral("10.20.30.40")), QStringLiteral("10.20.30.40"));
    EXPECT_FALSE(lookup.Running());
}

TEST(HostLookupTest, ResolvesWithoutBlockingAndRefusesASecondLookup) {
    THostLookup lookup;
    QSignalSpy finished(&lookup, &THostLookup::Finished);
    EXPECT_EQ(lookup.Start(QStringLiteral("localhost")), QString());
    EXPECT_TRUE(lookup.Running());
    EXPECT_EQ(lookup.Start(QStringLiteral("localhost")), QStringLiteral("Call in Progress"));
    // The spy's wait runs the event loop, without which the lookup could not report back. It gives
    // up after 30 seconds.
    ASSERT_TRUE(finished.wait(30000));
    // The second argument of Finished carries the address or message. Either loopback form is
    // accepted, because the machine's own setup decides what localhost resolves to.
    const QString address = finished.first().at(1).toString();
    EXPECT_TRUE(address == u"127.0.0.1" || address == u"::1") << address.toStdString();
}

TEST(HostLookupTest, AbortReportsAbort) {
    THostLookup lookup;
    QSignalSpy finished(&lookup, &THostLookup::Finished);
    lookup.Start(QStringLiteral("localhost"));
    lookup.Abort();
    // No event loop runs between Abort and this check, so the signal has to be sent from within
    // Abort itself, and exactly once.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().at(1).toString(), QStringLiteral("Abort!"));
    EXPECT_FALSE(lookup.Running());
}

} // namespace
