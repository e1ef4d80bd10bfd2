// Which questions the server wants asked: the reader on captured and odd reply lines, and the two
// calls' names and parameters with no connection.

#include "kxnet.h"
#include "rpcbroker.h"
#include "scconditions.h"
#include "sentliterals.h"
#include "testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Allow and Dflt of each question as "AD" pairs in question order, then AskAny.
QString Flags(const TSCConditions& c) {
    const bool pairs[][2] = {{c.SCAllow, c.SCDflt},   {c.AOAllow, c.AODflt},
                             {c.IRAllow, c.IRDflt},   {c.ECAllow, c.ECDflt},
                             {c.MSTAllow, c.MSTDflt}, {c.HNCAllow, c.HNCDflt},
                             {c.CVAllow, c.CVDflt},   {c.SHDAllow, c.SHDDflt}};
    QString text;
    for (const auto& pair : pairs)
        text += QString::number(int(pair[0])) + QString::number(int(pair[1])) + u' ';
    return text + QString::number(int(c.AskAny));
}

TEST(SCConditionsTest, ReplyFieldsSetTheFlagsInQuestionOrder) {
    struct TCase {
        QString Reply;
        QString Flags;
    };
    const TCase cases[] = {
        // Captured: only service connection and combat asked.
        {u"1^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"_s, u"10 00 00 00 00 00 10 00 1"_s},
        {u"0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"_s, u"00 00 00 00 00 00 00 00 0"_s},
        {u"1^1;1^0;0^1;1^1;0^0;1^0;0^1;1^1"_s, u"11 10 01 11 00 10 01 11 1"_s},
        {u"0^0;0^0;0^0;0^0;1^0;0^0;0^0;0^0"_s, u"00 00 00 00 10 00 00 00 1"_s},
        {u"0^0;0^0;0^0;0^0;0^0;0^0;0^0;1^1"_s, u"00 00 00 00 00 00 00 11 1"_s},
        // A default without the question asked asks nothing.
        {u"0^1;0^1;0^1;0^1;0^1;0^1;0^1;0^1"_s, u"01 01 01 01 01 01 01 01 0"_s},
        // Missing fields and pieces are false.
        {QString(), u"00 00 00 00 00 00 00 00 0"_s},
        {u"1"_s, u"10 00 00 00 00 00 00 00 1"_s},
        {u"^1"_s, u"01 00 00 00 00 00 00 00 0"_s},
        {u"1^1;1"_s, u"11 10 00 00 00 00 00 00 1"_s},
        {u";;;;;;1"_s, u"00 00 00 00 00 00 10 00 1"_s},
        {u"1^1;;1^1"_s, u"11 00 11 00 00 00 00 00 1"_s},
        {u";;;;;;;"_s, u"00 00 00 00 00 00 00 00 0"_s},
        // Only a piece that is exactly "1" sets a flag.
        {u" 1^1 ;01^+1;1.0^Y;true^1;2^2;-1^-1;1 ^ 1;I^l"_s, u"00 00 00 01 00 00 00 00 0"_s},
        // A ninth field and further pieces are not read.
        {u"0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0;1^1"_s, u"00 00 00 00 00 00 00 00 0"_s},
        {u"1^1^0;0^0^1"_s, u"11 00 00 00 00 00 00 00 1"_s},
        // The reply ends at a zero character, as every result line does.
        {u"1^1;1^1"_s + QChar(u'\0') + u";1^1;1^1"_s, u"11 11 00 00 00 00 00 00 1"_s},
        // Other delimiters are text of the field, not separators.
        {u"1|1,1^1"_s, u"01 00 00 00 00 00 00 00 0"_s},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Flags(ReadSCConditions(c.Reply)), c.Flags) << qPrintable(c.Reply);
}

TEST(SCConditionsTest, AFreshRecordAsksNothing) {
    EXPECT_EQ(Flags(TSCConditions{}), u"00 00 00 00 00 00 00 00 0"_s);
    EXPECT_EQ(ReadSCConditions(QString()), TSCConditions{});
}

class SCCallsTest : public ::testing::Test {
protected:
    void TearDown() override { ShutdownCallLayer(); }
};

// Without a connection the call layer prepares the call and answers nothing, so the calls show
// what they would send and how they take an empty answer.
TEST_F(SCCallsTest, ConditionsAskForThePatientDateAndLocation) {
    ProvideBroker().Results = {u"1^1;1^1;1^1;1^1;1^1;1^1;1^1;1^1"_s};
    const TSCConditions c = FetchSCConditions(u"1001"_s, u"3260614.0930"_s, u"42"_s);
    EXPECT_EQ(SentLiterals(),
              (QStringList{u"KXWEVX SCSEL"_s, u"1001"_s, u"3260614.0930"_s, u"42"_s}));
    EXPECT_EQ(c, TSCConditions{});
}

TEST_F(SCCallsTest, DisabilityTextAsksForThePatientAndReplacesTheLines) {
    QStringList lines{u"stale"_s, u"lines"_s};
    FetchSCDisabilityText(u"1001"_s, lines);
    EXPECT_EQ(SentLiterals(), (QStringList{u"KXWEVX SCDIS"_s, u"1001"_s}));
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
