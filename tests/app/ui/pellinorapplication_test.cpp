/*
 * Checks that DeliverShowingErrors turns an exception thrown while an event is delivered into an
 * error box with the exception's text and a false result, while a delivery that returns true stays
 * true.
 */
#include "exceptions.h"
#include "pellinorapplication.h"
#include "testboxes.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

TEST(EscapedErrorsTest, AreShownAndTheEventCountsAsUnhandled) {
    const QString caption = QApplication::applicationDisplayName();
    TTestMessageBoxes boxes;
    // One box for each throwing delivery, in the order they run.
    boxes
        .Expect(caption, u"Function was: KXPL1 PCGOAL"_s, MsgBox::IconError | MsgBox::Ok,
                MsgBox::IdOk)
        .Expect(caption, u"bad answer"_s, MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(
        DeliverShowingErrors([]() -> bool { throw Exception(u"Function was: KXPL1 PCGOAL"_s); }));
    EXPECT_FALSE(DeliverShowingErrors([]() -> bool { throw std::runtime_error("bad answer"); }));
    EXPECT_TRUE(DeliverShowingErrors([] { return true; }));
}

} // namespace
