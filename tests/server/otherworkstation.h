#pragma once
// A second workstation signed on to the same server as another demo user (by default 102), in
// the anticoagulation context: for the cases where someone else holds a chart.

#include "rpcbroker.h"

#include <QString>

class THaldenServerProcess;

class TOtherWorkstation {
public:
    explicit TOtherWorkstation(const THaldenServerProcess& server,
                               const QString& accessVerify = QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    // Runs `name` with one literal parameter and returns the first result line.
    QString Call(const QString& name, const QString& value);
    bool Ready = false;

private:
    TRPCBroker FBroker;
};
