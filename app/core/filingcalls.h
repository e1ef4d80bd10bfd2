#pragma once
// The server calls the filing of a visit makes, behind one small interface so that a test can
// watch or replace single answers while the rest goes to the real server. `BrokerFilingCalls`
// is the real one: literal calls through the call layer (recorded in its history), list calls
// set up directly on the shared broker, as the record write-back is sent. Errors are the
// broker's EBrokerError; user-interface thread only.

#include "filinglist.h"
#include "params.h"
#include "typedvalue.h"

#include <QString>
#include <QStringList>

class TFilingCalls {
public:
    virtual ~TFilingCalls() = default;
    // A call with literal parameters; the answer's lines.
    virtual QStringList Remote(const QString& procedure, const TypedValues& params) = 0;
    // A call with one list parameter of these subscripts and values, in order.
    virtual void List(const QString& procedure, const TListElements& elements) = 0;
};

TFilingCalls& BrokerFilingCalls();

// A list parameter among literal ones (TypedValue::ObjectValue): these subscripts and values, in
// order.
class TSubscriptList : public IParamFiller {
public:
    explicit TSubscriptList(TListElements elements)
        : FElements(std::move(elements)) {}
    void FillParam(TParamRecord& p) override {
        p.PType = TParamType::list;
        for (const auto& [subscript, value] : FElements)
            p.Mult.SetValue(subscript, value);
    }

private:
    TListElements FElements;
};
