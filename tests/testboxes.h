#pragma once
// The message-box script for tests: every box a test did not expect, or an expected box that
// never came, fails the running test.

#include "messagebox.h"

#include <gtest/gtest.h>

class TTestMessageBoxes : public TMessageBoxScript {
public:
    TTestMessageBoxes()
        : TMessageBoxScript([](const QString& m) { ADD_FAILURE() << m.toStdString(); }) {}
};
