#include "brokerhooks.h"

#include <cstdio>

namespace {

TBrokerUi& Headless() {
    static TBrokerUi ui;
    return ui;
}

TBrokerUi* gInstalled = nullptr;

} // namespace

void TBrokerUi::ShowMessage(const QString& text, const QString& caption, TIcon) {
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

TBrokerUi& BrokerUi() { return gInstalled ? *gInstalled : Headless(); }

void SetBrokerUi(TBrokerUi* ui) { gInstalled = ui; }
