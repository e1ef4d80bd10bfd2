/*
 * Holds the desktop callbacks the broker uses, falling back to the base class until some are
 * installed.
 */
#include "brokerhooks.h"

namespace {

TBrokerUi& Headless() {
    static TBrokerUi ui;
    return ui;
}

TBrokerUi* gInstalled = nullptr;

} // namespace

TBrokerUi& BrokerUi() {
    return gInstalled ? *gInstalled : Headless();
}

void SetBrokerUi(TBrokerUi* ui) {
    gInstalled = ui;
}
