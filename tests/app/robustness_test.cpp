// Odd server answers reach the frames as the readers leave them; the frames draw them and let
// the user select them without failing.

#include "enterinfopage.h"
#include "flowsheetpage.h"
#include "inrchartframe.h"
#include "messagebox.h"
#include "sessionfixture.h"
#include "testenv.h"

#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Passes the same malformed lines to the session's readers, also to those whose format they don't
// match, then loads three frames from whatever the readers kept. After that the goal is changed,
// the chart is drawn and flowsheet cells are selected. No resulting value is checked: the test
// passes when all of this runs to its end.
TEST(PagesRobustnessTest, MalformedAnswersAreDrawnAndSelectable) {
    // Among the values are 2147483648, one more than a signed 32-bit integer holds, and 1e400,
    // which is beyond the range of a double.
    const QList<QStringList> answers{
        {QString()},
        {QStringLiteral("^^^^^^^^^^^^^^^^")},
        {QStringLiteral("9999,9999|x^^^|||^abc^^|||||||||^")},
        {QStringLiteral("a,b|^-5^>x^PQZMC^0^^-1|-2|^^^^^^999")},
        {QStringLiteral("3,2|01/01/2026^1"), QStringLiteral("only one comment")},
        {QStringLiteral("-4,-1|13/45/2026^2147483648^1e400^|||^1e400^^1e400|NaN|inf^")},
    };
    for (const QStringList& lines : answers) {
        TPatientSession session;
        LoadFlowsheet(session, lines, QDate(2026, 1, 5));
        session.Chart.AddInrPoints(lines);
        session.Chart.AddOutsidePoints(lines);
        session.GoalFigures.Read(lines.value(0));
        session.ShowRate.Read(lines.value(0));
        session.Record.Goal = lines.value(0).left(7);
        session.LoadTimeInRange(QDate(2026, 1, 5));

        TfraFlowsheet flowsheet(session);
        flowsheet.LoadFromSession();
        TfraEnterInfo info(session);
        info.LoadFromSession();
        TfraInrChart chart(session);
        chart.LoadFromSession();
        session.SetGoal(lines.value(0));
        chart.GoalChanged();
        chart.grab();

        TMessageBoxScript anyBox([](const QString&) {});
        auto* grid = flowsheet.findChild<QTableWidget*>(QStringLiteral("stgAC"));
        // The upper bound is inclusive: 3 rows give 1 to 4, and an empty grid still gets row 1.
        for (int row = 1; row <= grid->rowCount() + 1; ++row)
            for (int column = 0; column < 5; ++column)
                flowsheet.stgACSelectCell(row, column);
    }
}

} // namespace
