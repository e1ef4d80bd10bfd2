#pragma once
// A signed-on workstation for the clinical procedure tests: the real broker over TCP, in the
// anticoagulation context, with helpers that send literal or list parameters and return the
// result lines.

#include "haldenserverprocess.h"
#include "rpcbroker.h"
#include "testenv.h"

#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One parameter of a call: a literal, or a list when `List` is set.
struct TClinicalParam {
    using TList = std::vector<std::pair<QString, QString>>;
    TClinicalParam() = default;
    TClinicalParam(const char* value)
        : Value(QString::fromLatin1(value)) {}
    TClinicalParam(const QString& value)
        : Value(value) {}
    TClinicalParam(const TList& list)
        : List(list) {}
    QString Value;
    std::optional<TList> List;
};

class TClinicalClient {
public:
    TClinicalClient(int port, const QString& access, const QString& verify)
        : FBroker(std::make_unique<TRPCBroker>()) {
        FBroker->AccessVerifyCodes = access + QLatin1Char(';') + verify;
        FBroker->SetServer(QStringLiteral("127.0.0.1"));
        FBroker->SetListenerPort(port);
        FBroker->SetConnected(true);
        Ready = FBroker->Connected() &&
                FBroker->CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"));
    }

    QStringList Call(const QString& name, const QStringList& literals = {}) {
        FBroker->Param.Clear();
        for (qsizetype i = 0; i < literals.size(); ++i) {
            FBroker->Param[int(i)].PType = TParamType::literal;
            FBroker->Param[int(i)].Value = literals[i];
        }
        return Run(name);
    }

    QStringList CallList(const QString& name,
                         const std::vector<std::pair<QString, QString>>& elements) {
        FBroker->Param.Clear();
        FBroker->Param[0].PType = TParamType::list;
        for (const auto& [subscript, value] : elements)
            FBroker->Param[0].Mult[subscript] = value;
        return Run(name);
    }

    // Literals and lists in the order given.
    QStringList CallParams(const QString& name, const std::vector<TClinicalParam>& params) {
        FBroker->Param.Clear();
        for (size_t i = 0; i < params.size(); ++i) {
            TParamRecord& p = FBroker->Param[int(i)];
            if (params[i].List) {
                p.PType = TParamType::list;
                for (const auto& [sub, value] : *params[i].List)
                    p.Mult[sub] = value;
            } else {
                p.PType = TParamType::literal;
                p.Value = params[i].Value;
            }
        }
        return Run(name);
    }

    // Ends the session the way a crashed workstation does: the socket closes without a goodbye.
    void Drop() { FBroker.reset(); }
    TRPCBroker& Broker() { return *FBroker; }

    bool Ready = false;

private:
    QStringList Run(const QString& name) {
        FBroker->RemoteProcedure = name;
        FBroker->Call();
        return FBroker->Results.toStringList();
    }

    std::unique_ptr<TRPCBroker> FBroker;
};

// A server with the demo clinic on a fresh database; null (with the reason printed) when it did
// not start.
inline std::unique_ptr<THaldenServerProcess> StartDemoServer() {
    auto server = std::make_unique<THaldenServerProcess>();
    QString error;
    if (!server->StartDemo({}, &error)) {
        std::fprintf(stderr, "halden-server did not start: %s\n", error.toLocal8Bit().constData());
        return nullptr;
    }
    return server;
}

// A suite with one server of its own (the demo clinic unless the suite starts another in its
// SetUpTestSuite) and a workstation signed on as the demo clinician for each test.
class ClinicalServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FServer = StartDemoServer(); }
    static void TearDownTestSuite() { FServer.reset(); }
    void SetUp() override {
        ASSERT_TRUE(FServer) << "the server did not start";
        FClient = std::make_unique<TClinicalClient>(FServer->Port(), QStringLiteral("PLN1DEMO"),
                                                    QStringLiteral("PLN1DEMO!!"));
        ASSERT_TRUE(FClient->Ready);
    }
    QStringList Call(const char* name, const QStringList& literals = {}) {
        return FClient->Call(QString::fromLatin1(name), literals);
    }

    static inline std::unique_ptr<THaldenServerProcess> FServer;
    std::unique_ptr<TClinicalClient> FClient;
};
