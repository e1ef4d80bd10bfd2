// The clinic's dose protocol: "KXPL3 DOSEPROT" on a real demo server answers the demo file's
// lines as written, and a malformed protocol file is refused naming its line, the stored
// protocol kept.

#include "clinical_client.h"
#include "clinicalrows.h"
#include "clinicalstore.h"
#include "doseprotocollines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Checks the dose protocol along its whole way: from a text file through the loader into two
// tables, and out again as the server's answer. This fixture asks a running demo server, the file
// fixture calls the loader on a store of its own, and the last test passes a file to the server on
// its command line. A load replaces the stored protocol as a whole or, when a line is refused,
// leaves it as it was.
class DoseProtocolServerTest : public ClinicalServerTest {};

TEST_F(DoseProtocolServerTest, AnswersTheDemoProtocolAsTheFileWritesIt) {
    const QStringList answer = Call("KXPL3 DOSEPROT");
    EXPECT_EQ(answer, DoseProtocolFileLines());
    EXPECT_EQ(answer.filter(u"PROTOCOL^"_s).size(), 2);
    EXPECT_TRUE(answer.front().startsWith(u"PROTOCOL^2.0-3.0^"_s));
    EXPECT_TRUE(answer.front().contains(u"Holbrook"_s));
    // Read-only: asking again answers the same.
    EXPECT_EQ(Call("KXPL3 DOSEPROT"), answer);
}

class DoseProtocolFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FStore = OpenClinicalStore(FDir.filePath(u"protocol.db"_s));
        Clinical::LoadDemoDoseProtocol(*FStore);
    }
    // The file is closed when the function returns, so the content is written out before the
    // loader opens the path. Each call overwrites the file of the one before.
    QString Write(const QByteArray& content) {
        const QString path = FDir.filePath(u"protocol.txt"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    qint64 Rows(const char* table) {
        // A table name cannot be bound as a parameter, so it is put into the text; the callers
        // pass fixed names.
        const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table;
        return FStore->QueryOne(sql.constData()).value()[0].toLongLong();
    }
    // Declared before the store, so the store is closed before the directory with its file is
    // removed.
    QTemporaryDir FDir;
    std::unique_ptr<TStore> FStore;
};

TEST_F(DoseProtocolFileTest, AMalformedLineIsRefusedAndTheStoredProtocolStays) {
    const QByteArray head = "# a clinic's own\nPROTOCOL^2.0-3.0^Own^Our pharmacists\n";
    // The first BAND lacks the last caret and with it the instruction field, which may be empty
    // but must be there. The second has an interval without its closing bracket, the third a word
    // where a number belongs.
    const struct {
        QByteArray Content;
        const char* Error;
    } cases[] = {
        {head + "BAND^2.0-3.0^[0,inf)^0^0^0^28\n", "line 3: BAND needs"},
        {head + "BAND^2.0-3.0^[0,inf^0^0^0^28^\n", "line 3: BAND needs"},
        {head + "BAND^2.0-3.0^[0,inf)^ten^0^0^28^\n", "line 3: BAND needs"},
        {head + "STABLE^2.0-3.0^0.5^2\n", "line 3: STABLE needs"},
        {"BAND^2.0-3.0^[0,inf)^0^0^0^28^\n", "line 1: goal 2.0-3.0 has no PROTOCOL"},
        {head + "PROTOCOL^2.0-3.0^Again^Us\n", "line 3: a goal has one PROTOCOL"},
        {"PROTOCOL^two to three^n^s\n", "line 1: \"two to three\" is not a goal range"},
        {head + "RULE^2.0-3.0^1\n", "line 3: \"RULE\" is not PROTOCOL"},
        {"# nothing\n", "holds no protocol"},
    };
    const qint64 goals = Rows("dose_protocols"), bands = Rows("dose_protocol_bands");
    // The demo protocol must be there first; with empty tables, unchanged counts would prove
    // nothing.
    ASSERT_EQ(goals, 2);
    ASSERT_EQ(bands, 14);
    for (const auto& c : cases) {
        try {
            Clinical::LoadDoseProtocolFile(*FStore, Write(c.Content));
            // Reached when the loader did not throw, which means a malformed file was accepted.
            ADD_FAILURE() << "accepted: " << c.Content.constData();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
        // Checked after each case, because in several of them the PROTOCOL line was good and a
        // partial load would show in the counts.
        EXPECT_EQ(Rows("dose_protocols"), goals);
        EXPECT_EQ(Rows("dose_protocol_bands"), bands);
    }
}

TEST_F(DoseProtocolFileTest, AGoodFileReplacesTheProtocol) {
    Clinical::LoadDoseProtocolFile(
        *FStore, Write("PROTOCOL^1.5-2.5^Low goal^Our pharmacists\n"
                       "BAND^1.5-2.5^[0,1.5)^5^10^0^7^\nBAND^1.5-2.5^[1.5,inf)^0^0^0^28^Keep\n"));
    // One goal and two bands, not 3 and 16, show that the demo's rows are gone and not added to.
    EXPECT_EQ(Rows("dose_protocols"), 1);
    EXPECT_EQ(Rows("dose_protocol_bands"), 2);
    const auto row =
        FStore->QueryOne("SELECT inr_interval, instruction FROM dose_protocol_bands WHERE seq = 2");
    // The second BAND line of the file has seq 2, so the order of the lines is kept.
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[0].toString(), u"[1.5,inf)"_s);
    EXPECT_EQ((*row)[1].toString(), u"Keep"_s);
}

} // namespace

namespace {

// "--dose-protocol FILE" replaces the demo's protocol at start; a malformed file stops the start
// naming its line.
TEST(DoseProtocolOptionTest, TheServerStartsWithTheClinicsOwnProtocolOrNamesTheFaultyLine) {
    QTemporaryDir dir;
    const QString own = dir.filePath(u"own.txt"_s);
    QStringList lines = DoseProtocolFileLines();
    // The changed name makes the file differ from the demo's, so the answer below can only match
    // if the server read this file.
    lines.replaceInStrings(u"Holbrook"_s, u"Our pharmacists"_s);
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8() + '\n');
    // Closing writes out the buffered text before the server process reads the file.
    file.close();
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo({u"--dose-protocol"_s, own}))
        << server.StandardError().toStdString();
    TClinicalClient client(server.Port(), u"PLN1DEMO"_s, u"PLN1DEMO!!"_s);
    EXPECT_EQ(client.Call(u"KXPL3 DOSEPROT"_s), lines);
    ASSERT_TRUE(server.Stop());

    const QString bad = dir.filePath(u"bad.txt"_s);
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("PROTOCOL^two to three^n^s\n");
    broken.close();
    THaldenServerProcess refused;
    QString error;
    EXPECT_FALSE(refused.StartDemo({u"--dose-protocol"_s, bad}, &error));
    EXPECT_EQ(refused.ExitCode(), 2);
    // The message has to give the full path as well as the line.
    EXPECT_TRUE(refused.StandardError().contains(bad + u" line 1"_s))
        << refused.StandardError().toStdString();
}

} // namespace
