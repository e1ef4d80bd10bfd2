#pragma once
// A broker pointed at a scripted peer that signs on any codes (see TScriptedPeer's standard
// script), with helpers to read what the peer received. Any message box the test does not
// expect fails it.

#include "exceptions.h"
#include "qtprint.h"
#include "rpcbroker.h"
#include "scrambler.h"
#include "scriptedpeer.h"
#include "testboxes.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

class BrokerTest : public ::testing::Test {
protected:
    BrokerTest() {
        FBroker.SetServer(QStringLiteral("127.0.0.1"));
        FBroker.SetListenerPort(FPeer.Port());
        FBroker.AccessVerifyCodes = QStringLiteral("ACC1;VER1!");
    }

    // Names of the requests the peer read, in order.
    QStringList Names() const {
        QStringList names;
        for (const TPeerRequest& r : FPeer.Requests())
            names << r.Name();
        return names;
    }
    // Parameter 0 of the last request named `name`, unscrambled.
    QString Unscrambled(const QString& name) const {
        const auto requests = FPeer.RequestsNamed(name);
        return requests.empty() ? QStringLiteral("<not sent>")
                                : UnscrambleText(requests.back().Literal(0));
    }

    static std::optional<EBrokerError> Raised(const std::function<void()>& f) {
        try {
            f();
        } catch (const EBrokerError& e) {
            return e;
        }
        return std::nullopt;
    }

    TTestMessageBoxes FBoxes;
    TScriptedPeer FPeer; // declared before the broker: it outlives the broker's goodbye
    TRPCBroker FBroker;
};
