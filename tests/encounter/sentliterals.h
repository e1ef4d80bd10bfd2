#pragma once
// What the call layer last put on the shared broker: the procedure, then each parameter's text,
// every parameter expected to be a literal. The calls' tests run without a connection, so the
// call fails after its parameters are set.

#include "rpcbroker.h"

#include <QStringList>
#include <gtest/gtest.h>

inline QStringList SentLiterals() {
    TRPCBroker& b = ProvideBroker();
    QStringList sent{b.RemoteProcedure};
    for (int i = 0; i < b.Param.Count(); ++i) {
        EXPECT_EQ(b.Param[i].PType, TParamType::literal) << i;
        sent << b.Param[i].Value;
    }
    return sent;
}
