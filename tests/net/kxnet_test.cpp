// The call layer without a server: how typed values become broker parameters, the history's
// entry layout and capacity, and what a call does while the broker is not connected.

#include "callhistory.h"
#include "exceptions.h"
#include "kxnet.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "testenv.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class CallLayerTest : public ::testing::Test {
protected:
    // Floats are written with the default locale's decimal separator, so each test starts from the
    // C locale; this also undoes the German one that a test below sets.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ShutdownCallLayer(); }
    static TParams& Params() { return ProvideBroker().Param; }
};

struct KindCase {
    const char* name;
    TypedValue value;
    TParamType type;
    QString text;
};

TEST_F(CallLayerTest, TypedValuesBecomeLiteralsAndReferences) {
    // A text starting with character 1 becomes a reference and loses that character. A zero
    // character gives empty text. Floats very close to zero are written as 0, without sign or
    // exponent, and the int64 case is larger than 32 bits can hold.
    const KindCase cases[] = {
        {"integer", TypedValue(-42), TParamType::literal, QStringLiteral("-42")},
        {"int64", TypedValue(std::int64_t(9000000000)), TParamType::literal,
         QStringLiteral("9000000000")},
        {"true", TypedValue(true), TParamType::literal, QStringLiteral("1")},
        {"false", TypedValue(false), TParamType::literal, QStringLiteral("0")},
        {"char", TypedValue::AnsiChar('x'), TParamType::literal, QStringLiteral("x")},
        {"char 0", TypedValue::AnsiChar('\0'), TParamType::literal, QString()},
        {"wide char", TypedValue::Wide(QChar(0x20AC)), TParamType::literal, QString(QChar(0x20AC))},
        {"wide char 0", TypedValue::Wide(QChar()), TParamType::literal, QString()},
        {"float", TypedValue(2.5), TParamType::literal, QStringLiteral("2.5")},
        {"tiny float", TypedValue(1e-14), TParamType::literal, QStringLiteral("0")},
        {"tiny negative float", TypedValue(-1e-14), TParamType::literal, QStringLiteral("0")},
        {"text", TypedValue(QStringLiteral("abc")), TParamType::literal, QStringLiteral("abc")},
        {"empty text", TypedValue(QString()), TParamType::literal, QString()},
        {"reference", TypedValue(QChar(char16_t(1)) + QStringLiteral("abc")), TParamType::reference,
         QStringLiteral("abc")},
    };
    for (const KindCase& c : cases) {
        // SetParam replaces the parameters of the round before, so the count stays 1.
        SetParam(QStringLiteral("X"), {c.value});
        ASSERT_EQ(Params().Count(), 1) << c.name;
        EXPECT_EQ(Params()[0].PType, c.type) << c.name;
        EXPECT_EQ(Params()[0].Value, c.text) << c.name;
    }
}

TEST_F(CallLayerTest, FloatFollowsTheLocaleDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German));
    SetParam(QStringLiteral("X"), {TypedValue(2.5)});
    EXPECT_EQ(Params()[0].Value, QStringLiteral("2,5"));
}

TEST_F(CallLayerTest, StringListBecomesAListNumberedFromOne) {
    SetParam(QStringLiteral("X"),
             {TypedValue(QStringList{QStringLiteral("a"), QStringLiteral("b")})});
    const TMult& m = Params()[0].Mult;
    EXPECT_EQ(Params()[0].PType, TParamType::list);
    ASSERT_EQ(m.Count(), 2);
    // Subscript takes a position from 0 and gives the subscript text, which counts from 1. Value
    // takes that text, so "2" finds the second line.
    EXPECT_EQ(m.Subscript(0), QStringLiteral("1"));
    EXPECT_EQ(m.Value(QStringLiteral("2")), QStringLiteral("b"));
}

TEST_F(CallLayerTest, NullPointerMeansNoParameters) {
    // A null pointer also drops the values given before it.
    SetParam(QStringLiteral("X"), {TypedValue(QStringLiteral("dropped")), TypedValue(nullptr)});
    EXPECT_EQ(Params().Count(), 0);
}

TEST_F(CallLayerTest, RefusedValuesRaiseBeforeAnythingIsSent) {
    // Gives the text of the exception, or empty text when none was raised, so a value that is
    // accepted fails the compare.
    auto message = [](const QString& procedure, const TypedValues& values) {
        try {
            SetParam(procedure, values);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    int dummy = 0;
    EXPECT_EQ(message(QString(), {}), QStringLiteral("No RPC Name"));
    EXPECT_EQ(message(QStringLiteral("X"), {TypedValue::PointerValue(&dummy)}),
              QStringLiteral("Pointer type must be nil."));
    // The message names the refused kind by its enum value, so reordering ValueKind changes the
    // text.
    for (ValueKind kind : {ValueKind::Class, ValueKind::PWideChar, ValueKind::Currency,
                           ValueKind::Variant, ValueKind::WideString})
        EXPECT_EQ(message(QStringLiteral("KXPL INR"), {TypedValue::OfKind(kind)}),
                  QStringLiteral("RPC: KXPL INR Unable to pass parameter type %1 to Broker.")
                      .arg(int(kind)));
}

TEST_F(CallLayerTest, DisconnectedBrokerCallsNothingAndRecordsNothing) {
    // An answer left by an earlier call must go even when nothing is called, or the caller would
    // take it for the new one.
    ProvideBroker().Results = {QStringLiteral("stale")};
    CallRemote(QStringLiteral("KXPL INR"), {TypedValue(QStringLiteral("1"))});
    EXPECT_TRUE(ProvideBroker().Results.isEmpty());
    EXPECT_EQ(CallHistoryCount(), 0);
    EXPECT_EQ(CallRemoteLine(QStringLiteral("KXPL INR"), {}), QString());
}

TEST(CallHistoryEntryTest, LayoutAndSignatureMasking) {
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("42");
    params[1].PType = TParamType::literal;
    params[1].Value = QStringLiteral("MYSECRET");
    params[2].PType = TParamType::list;
    params[2].Mult.SetValue(QStringLiteral("1"), QStringLiteral("a"));
    // The procedure name decides which parameter is masked: for this one it is the second, while
    // the first stays readable. The two contexts differ, which brings in the Context line.
    TCallHistoryEntry entry(QStringLiteral("NTQ SIGN RECORD"), params, QStringLiteral("OTHER"),
                            QStringLiteral("BASE"));
    // 3723042 ms are 1 h, 2 min, 3 s and 42 ms. Milliseconds are written without leading zeros, so
    // 7 gives ".7" and 42 gives ".42".
    entry.SetTiming(QTime(15, 4, 5, 7), std::chrono::milliseconds(3723042));
    entry.SetResults({QStringLiteral("1^ok")});
    // Both headings are 73 characters wide: 7 + 66 for Params and 8 + 65 for Results. A list shows
    // its values on lines of their own, below the line with its type.
    const QStringList expected = {
        QStringLiteral("NTQ SIGN RECORD"),
        QStringLiteral("Ran at:03:04:05.7 p\r\nRun time:01:02:03.42"),
        QStringLiteral("Context: OTHER"),
        QStringLiteral(" "),
        QStringLiteral("Params ") + QString(66, u'-'),
        QStringLiteral("literal\t42"),
        QStringLiteral("literal\t********"),
        QStringLiteral("list\t"),
        QStringLiteral("\t(1)=a"),
        QStringLiteral(" "),
        QStringLiteral("Results ") + QString(65, u'-'),
        QStringLiteral("1^ok"),
    };
    EXPECT_EQ(entry.Lines(), expected);
    EXPECT_FALSE(entry.Lines().join(u'\n').contains(u"MYSECRET"));
}

// The moment of the call is written out as local time when the entry is read, in the same
// layout, and the history hands out the written lines.
TEST(CallHistoryEntryTest, TimingFromTheMomentOfTheCall) {
    // Made in local time and turned into milliseconds since the epoch, so the expected clock text
    // does not depend on the time zone the test runs in.
    const QDateTime moment(QDate(2026, 3, 14), QTime(15, 4, 5, 7));
    TCallHistoryEntry entry(QStringLiteral("KXPL ONE"), TParams(), QString(), QString());
    entry.SetTimingAt(moment.toMSecsSinceEpoch(), std::chrono::milliseconds(3723042));
    entry.SetResults({QStringLiteral("1")});
    EXPECT_EQ(entry.Lines()[1], QStringLiteral("Ran at:03:04:05.7 p\r\nRun time:01:02:03.42"));
    TCallHistory history;
    history.Append(entry);
    QStringList copied;
    history.CopyEntry(0, copied);
    EXPECT_EQ(copied, entry.Lines());
}

TEST(CallHistoryEntryTest, ClockTexts) {
    // The clock has twelve hours: midnight is 12 with "a", and half an hour after noon is 12:30
    // with "p".
    EXPECT_EQ(TCallHistoryEntry::RanAtText(QTime(0, 0, 0, 0)), QStringLiteral("12:00:00.0 a"));
    EXPECT_EQ(TCallHistoryEntry::RanAtText(QTime(12, 30, 1, 250)),
              QStringLiteral("12:30:01.250 p"));
    EXPECT_EQ(TCallHistoryEntry::RunTimeText(std::chrono::milliseconds(5)),
              QStringLiteral("00:00:00.5"));
    // The position matters along with the name: parameter 0 is masked for the first procedure and
    // not for the second.
    EXPECT_TRUE(TCallHistoryEntry::IsSignatureParam(QStringLiteral("KXPL SIGCHECK"), 0));
    EXPECT_FALSE(TCallHistoryEntry::IsSignatureParam(QStringLiteral("NTQ SIGN RECORD"), 0));
}

TEST(CallHistoryTest, CapacityBoundsTheEntries) {
    TCallHistory h;
    TParams none;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // MakeRoom has to come before Append: with 50 entries at a capacity of 50 it drops one
            // first, so the 51st Append ends at 50 again.
            h.MakeRoom();
            TCallHistoryEntry e(QString::number(h.Count()), none, {}, {});
            h.Append(e);
        }
    };
    h.SetCapacity(50);
    add(51);
    EXPECT_EQ(h.Count(), 50);
    h.SetCapacity(0); // ignored
    EXPECT_EQ(h.Capacity(), 50);
    h.SetCapacity(5);
    // Lowering the capacity from 50 to 5 has to cost 46 of the 50 entries by the time the new one
    // is in.
    add(1);
    EXPECT_EQ(h.Count(), 5);
    QStringList out = {QStringLiteral("untouched")};
    // With five entries the indexes run from 0 to 4. Copying from outside them leaves the target
    // as it was rather than emptying it.
    h.CopyEntry(5, out);
    h.CopyEntry(-1, out);
    EXPECT_EQ(out, QStringList{QStringLiteral("untouched")});
}

} // namespace

namespace {

TEST(ConnectArgumentsTest, SwitchesIgnoreCaseAndTakeTextUpToTheNextEquals) {
    // Switch names match in any case but as a whole, so SERVERX is not SERVER. The text after the
    // first equals sign ends at the next one, so server=halden.example=x gives halden.example,
    // until the s= switch at the end replaces it.
    const TConnectArguments a =
        ParseConnectArguments({QStringLiteral("d=1001"), QStringLiteral("server=halden.example=x"),
                               QStringLiteral("P=9300"), QStringLiteral("debug"),
                               QStringLiteral("ShowRPCs"), QStringLiteral("s=later.example")});
    EXPECT_EQ(a.Server, QStringLiteral("later.example")); // a later switch overrides
    EXPECT_EQ(a.Port, QStringLiteral("9300"));
    EXPECT_TRUE(a.Debug);
    EXPECT_TRUE(a.ShowCallNames);
    EXPECT_EQ(ParseConnectArguments({QStringLiteral("SERVER=a=b")}).Server, QStringLiteral("a"));
    EXPECT_EQ(ParseConnectArguments({QStringLiteral("SERVERX=a")}).Server, QString());
}

TEST(ConnectArgumentsTest, PortFallsBackTo9200) {
    EXPECT_EQ(PortNumber(QStringLiteral("9300")), 9300);
    // Neither this word nor the empty text is a number, and both give the default port instead of
    // an error.
    EXPECT_EQ(PortNumber(QStringLiteral("ninety")), 9200);
    EXPECT_EQ(PortNumber(QString()), 9200);
}

} // namespace
