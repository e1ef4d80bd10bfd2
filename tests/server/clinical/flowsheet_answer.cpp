// "KXPL1 FLOWTT" run on a store of its own: each entry line followed by exactly its own comment
// and complication lines, whatever mix of them the entries have, deleted entries and other
// patients' entries left out, and no caret or line break from a stored text inside a line.

#include "clinicalstore.h"
#include "flowsheetrows.h"
#include "procedure.h"
#include "server.h"
#include "store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One flowsheet entry to store. The order of the plans is the order of insertion, and the expected
// answer below follows that same order.
struct TEntryPlan {
    qint64 Patient;
    QStringList Comments;
    QStringList Complications; // "date|text", the date may be empty
    bool Deleted = false;
};

TEST(FlowsheetAnswerTest, EachEntryIsFollowedByItsOwnLines) {
    QTemporaryDir dir;
    auto store = OpenClinicalStore(dir.filePath(QStringLiteral("flowtt.db")));
    // Patient 7001 has six of the eight entries and one of those is deleted, so five should be
    // answered. The 7002 entries sit between them, so an answer that pairs lines with entries by
    // position alone would go wrong.
    const TEntryPlan plans[] = {
        {7001, {u"first"_s, u"sec^ond\r\nline"_s}, {u"01/02/2026|bruising"_s}},
        {7002, {u"other patient"_s}, {u"01/03/2026|not ours"_s}},
        {7001, {}, {u"|undated"_s, u"01/04/2026|dated"_s}},
        {7001, {u"deleted"_s}, {u"01/05/2026|deleted"_s}, true},
        {7001, {u"alone"_s}, {}},
        {7002, {u"other again"_s}, {}},
        {7001, {}, {}},
        {7001, {u"last"_s}, {u"01/08/2026|last one"_s}},
    };
    store->Write([&] {
        store->Exec("INSERT INTO users (duz, name) VALUES (101, 'PRAXIS,ANNA')");
        for (qint64 patient : {7001, 7002})
            store->Exec("INSERT INTO patients (dfn, name) VALUES (?, ?)",
                        {patient, QStringLiteral("FLOW,PATIENT")});
        for (const TEntryPlan& p : plans) {
            Clinical::TFlowsheetRow row;
            row.Patient = p.Patient;
            row.InrDate = QStringLiteral("01/01/2026");
            row.Inr = QStringLiteral("2.5");
            row.EnteredBy = 101;
            row.Comments = p.Comments;
            const qint64 entry = Clinical::InsertFlowsheetEntry(*store, row);
            // The date is what stands before the first bar and the text is all that follows it.
            // "|undated" therefore stores an empty date, and its answer line has no " - " in
            // front.
            for (qsizetype i = 0; i < p.Complications.size(); ++i)
                Clinical::InsertComplication(*store, entry, i + 1, QStringLiteral("1"),
                                             p.Complications[i].section(u'|', 0, 0),
                                             p.Complications[i].section(u'|', 1));
            // Only the entry is flagged. Its comment and complication rows stay in the store, so
            // the answer has to leave them out through their entry.
            if (p.Deleted)
                store->Exec("UPDATE flowsheet_entries SET deleted = 1 WHERE id = ?", {entry});
        }
    });

    TServer server{TServerOptions()};
    TSessionState session;
    std::vector<Wire::TWireParam> params(1);
    params[0].Value = QStringLiteral("7001");
    const TRequest request(params);
    TCallEnv env{session, *store, server, request};
    const QStringList lines = FindProcedure(QStringLiteral("KXPL1 FLOWTT"))->Run(env);

    QStringList heads, rest;
    // Only entry lines may hold a caret. If the one stored in "sec^ond" got through, that comment
    // would be counted among the heads and both lists would fail. Caret, CR and LF each become one
    // space, hence the two spaces before "line".
    for (const QString& line : lines)
        (line.contains(u'^') ? heads : rest) << line;
    EXPECT_EQ(rest, (QStringList{u"first"_s, u"sec ond  line"_s, u"01/02/2026 - bruising"_s,
                                 u"undated"_s, u"01/04/2026 - dated"_s, u"alone"_s, u"last"_s,
                                 u"01/08/2026 - last one"_s}));
    ASSERT_EQ(heads.size(), 5);
    // Comments and complications of each expected entry, in the form its first bar piece has.
    const QStringList counts{u"2,1"_s, u"0,2"_s, u"1,0"_s, u"0,0"_s, u"1,1"_s};
    // Walks the answer by the expected counts: the heads must be at 0, 4, 7, 9 and 10, and the
    // walk must end at 13, which is 5 heads and 8 other lines.
    qsizetype at = 0;
    for (qsizetype e = 0; e < heads.size(); ++e) {
        SCOPED_TRACE(e);
        ASSERT_EQ(lines[at], heads[e]);
        EXPECT_EQ(heads[e].section(u'|', 0, 0), counts[e]);
        EXPECT_EQ(heads[e].section(u'^', 9, 9), u"PRAXIS,ANNA");
        at += 1 + counts[e].section(u',', 0, 0).toInt() + counts[e].section(u',', 1).toInt();
    }
    EXPECT_EQ(at, lines.size());
}

} // namespace
