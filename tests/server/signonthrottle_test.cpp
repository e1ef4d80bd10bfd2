// The sign-on throttle on its own, on a clock the test sets: growing delays, lock-outs per
// access code and per address, forgetting, attempts in parallel, and the guesses an hour allows.

#include "signonthrottle.h"

#include <gtest/gtest.h>

namespace {

using TThrottle = TSignOnThrottle;
using TKind = TThrottle::TKind;
using namespace std::chrono_literals;

const QString kAddress = QStringLiteral("10.0.0.7");

class SignOnThrottleTest : public ::testing::Test {
protected:
    TThrottle::Clock::time_point At(std::chrono::milliseconds ms) const { return FStart + ms; }
    // One failed attempt at `ms`; false when it was not admitted.
    bool Fail(TThrottle& t, const QString& account, std::chrono::milliseconds ms,
              const QString& address = kAddress) {
        if (t.TryBegin(account, address, At(ms)).Kind != TKind::Admitted) return false;
        t.Finish(account, address, true, At(ms));
        return true;
    }
    const TThrottle::Clock::time_point FStart = TThrottle::Clock::now();
};

TEST_F(SignOnThrottleTest, TheDelayDoublesAfterEachFailureUpToSixteenTimes) {
    TThrottle t({1000, 100, 100, 900});
    const std::pair<int, std::chrono::milliseconds> cases[] = {
        {0, 0ms},    {1, 1000ms},  {2, 2000ms},  {3, 4000ms},
        {4, 8000ms}, {5, 16000ms}, {6, 16000ms}, {40, 16000ms},
    };
    for (const auto& [failures, delay] : cases)
        EXPECT_EQ(t.DelayAfter(failures), delay) << failures;
    EXPECT_EQ(TThrottle({0, 5, 20, 900}).DelayAfter(3), 0ms) << "a delay of 0 waits never";

    // The next attempt for the code, from any address, waits out the delay; other codes from
    // the address do not.
    ASSERT_TRUE(Fail(t, QStringLiteral("A"), 0ms));
    const auto wait = t.TryBegin(QStringLiteral("A"), QStringLiteral("10.9.9.9"), At(500ms));
    EXPECT_EQ(wait.Kind, TKind::Wait);
    EXPECT_EQ(wait.Until, At(1000ms));
    EXPECT_TRUE(Fail(t, QStringLiteral("B"), 500ms));
    EXPECT_TRUE(Fail(t, QStringLiteral("A"), 1000ms, QStringLiteral("10.9.9.9")));
}

TEST_F(SignOnThrottleTest, AnAddressIsSlowedOnceMoreThanHalfItsFailuresAreUsedUp) {
    TThrottle t({1000, 100, 6, 900});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Fail(t, QStringLiteral("CODE%1").arg(i), std::chrono::milliseconds(i)));
    // Three of six: the next failure from the address makes everyone there wait.
    ASSERT_TRUE(Fail(t, QStringLiteral("CODE3"), 10ms));
    const auto wait = t.TryBegin(QStringLiteral("CODE4"), kAddress, At(20ms));
    EXPECT_EQ(wait.Kind, TKind::Wait);
    EXPECT_EQ(wait.Until, At(1010ms));
    EXPECT_EQ(t.TryBegin(QStringLiteral("CODE4"), QStringLiteral("10.9.9.9"), At(20ms)).Kind,
              TKind::Admitted);
}

TEST_F(SignOnThrottleTest, FailuresLockTheAccessCodeOrTheAddressOutForAWhile) {
    TThrottle t({0, 3, 5, 60});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Fail(t, QStringLiteral("A"), std::chrono::milliseconds(i)));
    // Locked for this code from every address, even with the right codes; others still try.
    const auto locked = t.TryBegin(QStringLiteral("A"), QStringLiteral("10.1.1.1"), At(10ms));
    EXPECT_EQ(locked.Kind, TKind::Locked);
    EXPECT_FALSE(locked.AddressLocked);
    EXPECT_EQ(locked.Until, At(2ms) + 60s);
    EXPECT_TRUE(Fail(t, QStringLiteral("B"), 20ms));
    // Two more failures from the address, with other codes, lock the address out.
    EXPECT_TRUE(Fail(t, QStringLiteral("C"), 30ms));
    const auto address = t.TryBegin(QStringLiteral("D"), kAddress, At(40ms));
    EXPECT_EQ(address.Kind, TKind::Locked);
    EXPECT_TRUE(address.AddressLocked);
    EXPECT_EQ(t.TryBegin(QStringLiteral("D"), QStringLiteral("10.1.1.1"), At(40ms)).Kind,
              TKind::Admitted);
    t.Finish(QStringLiteral("D"), QStringLiteral("10.1.1.1"), false, At(40ms));
    // The lock-out time after the last failure, everything is forgotten.
    EXPECT_EQ(t.TryBegin(QStringLiteral("A"), kAddress, At(30ms) + 60s).Kind, TKind::Admitted);
    t.Finish(QStringLiteral("A"), kAddress, false, At(30ms) + 60s);
    EXPECT_EQ(t.AccountFailures(QStringLiteral("A"), At(31ms) + 60s), 0);
}

TEST_F(SignOnThrottleTest, TheRightCodesForgiveTheAccessCodeButNotTheAddress) {
    TThrottle t({0, 3, 10, 60});
    ASSERT_TRUE(Fail(t, QStringLiteral("A"), 0ms));
    ASSERT_TRUE(Fail(t, QStringLiteral("A"), 1ms));
    ASSERT_EQ(t.TryBegin(QStringLiteral("A"), kAddress, At(2ms)).Kind, TKind::Admitted);
    t.Finish(QStringLiteral("A"), kAddress, false, At(2ms));
    EXPECT_EQ(t.AccountFailures(QStringLiteral("A"), At(3ms)), 0);
    EXPECT_EQ(t.AddressFailures(kAddress, At(3ms)), 2);
}

TEST_F(SignOnThrottleTest, ParallelAttemptsGetNoMoreGuessesThanOne) {
    TThrottle t({0, 3, 4, 60});
    // One access code is checked one attempt at a time.
    ASSERT_EQ(t.TryBegin(QStringLiteral("A"), kAddress, At(0ms)).Kind, TKind::Admitted);
    EXPECT_EQ(t.TryBegin(QStringLiteral("A"), QStringLiteral("10.2.2.2"), At(0ms)).Kind,
              TKind::Wait);
    // Attempts in flight from one address count against its limit as if they fail.
    for (const char* code : {"B", "C", "D"})
        ASSERT_EQ(t.TryBegin(QString::fromLatin1(code), kAddress, At(0ms)).Kind, TKind::Admitted);
    EXPECT_EQ(t.TryBegin(QStringLiteral("E"), kAddress, At(0ms)).Kind, TKind::Wait);
    for (const char* code : {"A", "B", "C", "D"})
        t.Finish(QString::fromLatin1(code), kAddress, true, At(1ms));
    EXPECT_EQ(t.TryBegin(QStringLiteral("E"), kAddress, At(2ms)).Kind, TKind::Locked);
    // An attempt the database kept from being checked frees its code and counts nothing.
    TThrottle v({1000, 3, 10, 60});
    ASSERT_EQ(v.TryBegin(QStringLiteral("A"), kAddress, At(0ms)).Kind, TKind::Admitted);
    v.Abandon(QStringLiteral("A"), kAddress);
    EXPECT_EQ(v.TryBegin(QStringLiteral("A"), kAddress, At(0ms)).Kind, TKind::Admitted);
    v.Finish(QStringLiteral("A"), kAddress, false, At(0ms));
    EXPECT_EQ(v.AddressFailures(kAddress, At(0ms)), 0);
    // Codes that cannot be read count against the address only.
    TThrottle u({0, 1, 3, 60});
    ASSERT_TRUE(Fail(u, QString(), 0ms));
    EXPECT_EQ(u.TryBegin(QStringLiteral("A"), kAddress, At(1ms)).Kind, TKind::Admitted);
}

// The attacker of one account guesses as fast as the throttle lets him, from as many addresses
// as he likes, for an hour: with the server's defaults that is 20 guesses.
TEST_F(SignOnThrottleTest, TheDefaultsAllowTwentyGuessesAnHourAgainstOneAccount) {
    TThrottle t({1000, 5, 20, 900});
    int guesses = 0, address = 0;
    auto now = At(0ms);
    while (now < At(0ms) + 1h) {
        const QString from = QStringLiteral("10.0.%1.%2").arg(address / 250).arg(address % 250);
        const auto d = t.TryBegin(QStringLiteral("VICTIM"), from, now);
        if (d.Kind == TKind::Admitted) {
            ++guesses;
            ++address;
            t.Finish(QStringLiteral("VICTIM"), from, true, now);
            continue;
        }
        now = std::max(d.Until, now + 1ms);
    }
    EXPECT_EQ(guesses, 20);
}

} // namespace
