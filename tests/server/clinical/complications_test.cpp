// A complication filed on its own ("KXPL3 COMPENT") against a real halden-server with the demo
// clinic: its items join the latest completed flowsheet entry, after the lines it has, the report
// is kept as filed, and a request that does not read writes nothing.

#include "clinical_client.h"
#include "clinicalstore.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Files complications through the server and checks the result from two sides: the flowsheet the
// server answers, split into entries by Walk, and the rows of complication_reports, read by
// opening the server's database from the test. TReport holds a request that is accepted as it
// stands, and each test changes the fields it is about. Each test starts its own demo server, so a
// filed report is not seen by the next test.
QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

QString ShortDate(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yy"));
}

// The flowsheet's entries: entry line, comments and complications.
struct TWalkedEntry {
    QString Line;
    QStringList Complications;
    QString Number() const { return Line.section(QLatin1Char('^'), 1, 1); }
};

std::vector<TWalkedEntry> Walk(const QStringList& lines) {
    std::vector<TWalkedEntry> entries;
    // The step is at least 1 even when both counts are missing and read as 0, so such a line
    // stands as an entry without further lines.
    for (qsizetype k = 0; k < lines.size();) {
        const QString counts = lines[k].section(QLatin1Char('|'), 0, 0);
        const int m = counts.section(QLatin1Char(','), 0, 0).toInt();
        const int c = counts.section(QLatin1Char(','), 1, 1).toInt();
        entries.push_back({lines[k], lines.mid(k + 1 + m, c)});
        k += 1 + m + c;
    }
    return entries;
}

// What the workstation sends: patient, user, code, the text with its "entered" item, the date.
struct TReport {
    QString Patient = QStringLiteral("1001");
    QString User = QStringLiteral("101");
    QString Code = QStringLiteral("2");
    // Carets separate the items. The empty item before "entered" is dropped in filing, while that
    // item's leading blanks are kept.
    QString Text = QStringLiteral("MB:Death^MB:Requiring transfusion of 2 or more units^^         "
                                  "entered: ") +
                   ShortDate(QDate::currentDate()) + QStringLiteral(" -CD");
    QString Date = ShortDate(QDate::currentDate().addDays(-2));
    // The order is the parameter order of the call.
    QStringList Literals() const { return {Patient, User, Code, Text, Date}; }
};

class ComplicationFilingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FServer = StartDemoServer();
        ASSERT_TRUE(FServer) << "the server did not start";
        FClient = std::make_unique<TClinicalClient>(FServer->Port(), QStringLiteral("PLN1DEMO"),
                                                    QStringLiteral("PLN1DEMO!!"));
        ASSERT_TRUE(FClient->Ready);
    }
    QStringList Call(const char* name, const QStringList& literals) {
        return FClient->Call(QString::fromLatin1(name), literals);
    }
    QStringList File(const TReport& r) { return Call("KXPL3 COMPENT", r.Literals()); }
    std::vector<TWalkedEntry> Flowsheet(const QString& patient) {
        return Walk(Call("KXPL1 FLOWTT", {patient}));
    }
    // Opens the store anew for each look, beside the running server, so it sees what the server
    // has written by then. A report without an entry would show an empty string in the second
    // column.
    QList<QStringList> Reports() {
        auto store = OpenClinicalStore(FServer->DbPath());
        QList<QStringList> rows;
        for (const auto& r : store->Query(
                 "SELECT patient_id, COALESCE(entry_id, ''), code, complication_date, text, "
                 "entered_by FROM complication_reports ORDER BY id")) {
            QStringList row;
            for (const QVariant& v : r)
                row << v.toString();
            rows << row;
        }
        return rows;
    }
    // The entry number of the patient's latest entry of this status.
    QString LatestEntry(const QString& patient, const char* status) {
        auto store = OpenClinicalStore(FServer->DbPath());
        // The highest id is taken as the latest entry. MAX answers one row even when nothing
        // matches, holding NULL, which turns into an empty string; callers test for that.
        const auto row = store->QueryOne("SELECT MAX(id) FROM flowsheet_entries WHERE "
                                         "patient_id = ? AND status = ? AND deleted = 0",
                                         {patient.toLongLong(), QString::fromLatin1(status)});
        return row ? (*row)[0].toString() : QString();
    }

    // Members are destroyed in reverse order, so the client goes before the server it is connected
    // to.
    std::unique_ptr<THaldenServerProcess> FServer;
    std::unique_ptr<TClinicalClient> FClient;
};

TEST_F(ComplicationFilingTest, ItJoinsTheLatestCompletedEntryAndNotTheOneInProgress) {
    // 1003's latest entry is saved temporarily: its next filing replaces it with its lines.
    const QString patient = QStringLiteral("1003");
    const QString completed = LatestEntry(patient, "COMPLETE");
    const QString inProgress = LatestEntry(patient, "TEMPSAVE");
    ASSERT_FALSE(completed.isEmpty());
    ASSERT_FALSE(inProgress.isEmpty());
    // Taken before filing, so the loop below can tell the one entry that may change from the
    // others.
    const std::vector<TWalkedEntry> before = Flowsheet(patient);

    TReport r;
    r.Patient = patient;
    EXPECT_EQ(File(r), QStringList{QStringLiteral("1")});

    const std::vector<TWalkedEntry> after = Flowsheet(patient);
    ASSERT_EQ(after.size(), before.size());
    const QString on = DateText(QDate::currentDate().addDays(-2)) + QStringLiteral(" - ");
    for (size_t i = 0; i < after.size(); ++i) {
        // The entry in progress is among these others, so a complication filed with it would fail
        // here.
        if (after[i].Number() != completed) {
            EXPECT_EQ(after[i].Line, before[i].Line);
            EXPECT_EQ(after[i].Complications, before[i].Complications);
            continue;
        }
        // The new lines go after the old ones, each with the complication's own date in front, not
        // the date of entry. The Line of this entry is not compared, because its complication
        // count has grown.
        QStringList expected = before[i].Complications;
        expected << on + QStringLiteral("MB:Death")
                 << on + QStringLiteral("MB:Requiring transfusion of 2 or more units")
                 << on + QStringLiteral("         entered: ") + ShortDate(QDate::currentDate()) +
                        QStringLiteral(" -CD");
        EXPECT_EQ(after[i].Complications, expected);
    }
    // The table keeps the text whole, carets included, while the date is stored with a four-digit
    // year although it was sent with two.
    EXPECT_EQ(Reports(), (QList<QStringList>{{patient, completed, QStringLiteral("2"),
                                              DateText(QDate::currentDate().addDays(-2)), r.Text,
                                              QStringLiteral("101")}}));
}

TEST_F(ComplicationFilingTest, ALaterReportFollowsTheLinesTheEntryHas) {
    const QString patient = QStringLiteral("1001");
    TReport first;
    first.Patient = patient;
    // The code goes with the kinds of event in the text: 110 here with one minor bleed and one
    // thrombotic event, 2 in the default report with two "MB:" items.
    first.Code = QStringLiteral("110");
    first.Text =
        QStringLiteral("Minor Bleed^Thrombotic event^C:Calf pain^^         entered: x -CD");
    TReport second = first;
    second.Code = QStringLiteral("1");
    second.Text = QStringLiteral("C:Nosebleed^^         entered: y -CD");
    second.Date = ShortDate(QDate::currentDate());
    ASSERT_EQ(File(first), QStringList{QStringLiteral("1")});
    ASSERT_EQ(File(second), QStringList{QStringLiteral("1")});
    const QStringList lines = Flowsheet(patient).back().Complications;
    const QString d1 = DateText(QDate::currentDate().addDays(-2)) + QStringLiteral(" - ");
    // The second report has a later date than the first, so each block of lines shows which report
    // it came from.
    const QString d2 = DateText(QDate::currentDate()) + QStringLiteral(" - ");
    // Guards the mid call below: the first report gives four lines and the second two, after
    // whatever lines the demo entry had.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(
        lines.mid(lines.size() - 6),
        (QStringList{
            d1 + QStringLiteral("Minor Bleed"), d1 + QStringLiteral("Thrombotic event"),
            d1 + QStringLiteral("C:Calf pain"), d1 + QStringLiteral("         entered: x -CD"),
            d2 + QStringLiteral("C:Nosebleed"), d2 + QStringLiteral("         entered: y -CD")}));
    EXPECT_EQ(Reports().size(), 2);
}

TEST_F(ComplicationFilingTest, ARequestThatDoesNotReadWritesNothing) {
    // Each case starts from a fresh valid report and alters one field, so a refusal can be put
    // down to that field.
    const auto changed = [](auto change) {
        TReport r;
        change(r);
        return r;
    };
    // The malformed number has a letter O in place of a zero. Patient 1002 exists but has no
    // record yet; the next test enters one for it.
    const std::vector<std::pair<const char*, TReport>> cases{
        {"a malformed patient", changed([](TReport& r) { r.Patient = QStringLiteral("10O1"); })},
        {"an unknown patient", changed([](TReport& r) { r.Patient = QStringLiteral("9999"); })},
        {"a patient without a record",
         changed([](TReport& r) { r.Patient = QStringLiteral("1002"); })},
        {"another user's name", changed([](TReport& r) { r.User = QStringLiteral("102"); })},
        {"no user", changed([](TReport& r) { r.User.clear(); })},
        {"code 0", changed([](TReport& r) { r.Code = QStringLiteral("0"); })},
        {"no code", changed([](TReport& r) { r.Code.clear(); })},
        {"seven major bleeds", changed([](TReport& r) { r.Code = QStringLiteral("7"); })},
        {"two minor bleeds", changed([](TReport& r) { r.Code = QStringLiteral("20"); })},
        {"a code too large", changed([](TReport& r) { r.Code = QStringLiteral("1111"); })},
        {"a negative code", changed([](TReport& r) { r.Code = QStringLiteral("-1"); })},
        {"a text of carets only", changed([](TReport& r) { r.Text = QStringLiteral("^ ^^"); })},
        {"an empty text", changed([](TReport& r) { r.Text.clear(); })},
        {"an unreadable date", changed([](TReport& r) { r.Date = QStringLiteral("soon"); })},
        {"no date", changed([](TReport& r) { r.Date.clear(); })},
    };
    // Patient 1001 is the default of TReport, so this is the flowsheet that a wrongly accepted
    // case would most likely change.
    const QStringList before = Call("KXPL1 FLOWTT", {QStringLiteral("1001")});
    for (const auto& [name, report] : cases)
        EXPECT_THROW(File(report), EBrokerError) << name;
    EXPECT_EQ(Call("KXPL1 FLOWTT", {QStringLiteral("1001")}), before);
    EXPECT_TRUE(Reports().isEmpty());
    // Has to come last, since it writes. It proves that the unchanged report is accepted, so the
    // refusals above do not come from a fault common to all cases.
    ASSERT_EQ(File(TReport()), QStringList{QStringLiteral("1")}) << "the report each case changed";
}

TEST_F(ComplicationFilingTest, APatientWithoutACompletedEntryHasNothingToFileItWith) {
    const QString patient = QStringLiteral("1002");
    // Gives the patient a record, so the refusal below is due to the missing completed entry and
    // not to the missing record, which is a case of the test above.
    ASSERT_EQ(Call("KXPL1 PTENTER", {patient}), QStringList{QStringLiteral("1")});
    TReport r;
    r.Patient = patient;
    EXPECT_THROW(File(r), EBrokerError);
    EXPECT_TRUE(Flowsheet(patient).empty());
    EXPECT_TRUE(Reports().isEmpty());
}

} // namespace
