/*
 * The constructor signs its own broker on and records in Ready whether the context was created, so
 * check Ready before using Call, which clears the parameters to send none of an earlier call's.
 */
#include "otherworkstation.h"

#include "haldenserverprocess.h"

TOtherWorkstation::TOtherWorkstation(const THaldenServerProcess& server,
                                     const QString& accessVerify) {
    server.Prepare(FBroker, accessVerify);
    FBroker.SetConnected(true);
    Ready = FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"));
}

QString TOtherWorkstation::Call(const QString& name, const QString& value) {
    FBroker.Param.Clear();
    FBroker.Param[0].PType = TParamType::literal;
    FBroker.Param[0].Value = value;
    FBroker.RemoteProcedure = name;
    FBroker.Call();
    return FBroker.Results.value(0);
}
