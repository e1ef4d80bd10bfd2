#pragma once
// The error a call raises, for the checks on it: `if (auto e = Thrown<EBrokerError>(f)) ...`.
// A call that returns fails the running test, with `what` saying what happened instead.

#include <gtest/gtest.h>
#include <optional>

template <class E, class F>
std::optional<E> Thrown(F&& call, const char* what = "no error was raised") {
    try {
        call();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << what;
    return std::nullopt;
}
