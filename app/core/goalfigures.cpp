/*
 * Turns the server's answers into display texts; Switch changes only the caption and the
 * parameter, so the figures stay those of the former choice until Read gets the new answer.
 */
#include "goalfigures.h"

#include "kxfn.h"

QString TGoalFigures::Caption() const {
    return FStable ? QStringLiteral("Percent in Goal (stable):")
                   : QStringLiteral("Percent in Goal (ALL):");
}

void TGoalFigures::Read(const QString& line) {
    FPercentText = PieceAt(line, u'^', 1) + u'%';
    FCountText = QStringLiteral("of ") + PieceAt(line, u'^', 2) + QStringLiteral(" INR values:");
    FStale = false;
}

void TShowRate::Read(const QString& line) {
    const QString percent = PieceAt(line, u'^', 1);
    if (percent.isEmpty()) {
        PercentText = QStringLiteral("None");
        // Cleared so that a count from an earlier answer does not stand beside "None".
        CountText.clear();
        return;
    }
    PercentText = percent + u'%';
    CountText = QStringLiteral("of ") + PieceAt(line, u'^', 2) + QStringLiteral(" visits:");
}
