/*
 * Decides whether a step that was started but not answered took effect, by comparing the server's
 * figures from before the filing with those of now. Without both sets, or for a step that leaves
 * no figure, the answer is nullopt and the caller has to settle it another way.
 */
#include "filingresume.h"

#include "kxfn.h"

namespace {

qint64 FigureAt(const QString& state, int piece) {
    return PieceAt(state, u'^', piece).toLongLong();
}

} // namespace

bool ServerCanTell(TFilingStep step) {
    return step != TFilingStep::Erase && step != TFilingStep::Header;
}

std::optional<bool> FiledOnServer(TFilingStep step, const QString& before, const QString& now,
                                  const TStepExpectation& expected) {
    if (!ServerCanTell(step) || now.isEmpty() || before.isEmpty()) return std::nullopt;
    switch (step) {
    case TFilingStep::Orders: {
        const qint64 placed = FigureAt(now, 2) - FigureAt(before, 2);
        // With 4 orders before and 2 expected, 4 now means not placed, 6 means placed, and 5 or 7
        // cannot be told.
        if (placed == 0) return false;
        if (placed == expected.Orders) return true;
        return std::nullopt;
    }
    case TFilingStep::Encounter:
        return FigureAt(now, 3) > FigureAt(before, 3);
    case TFilingStep::NewPatient:
        return PieceAt(now, u'^', 1) == u"1";
    case TFilingStep::Entry:
        return FigureAt(now, 4) > FigureAt(before, 4);
    case TFilingStep::Note: {
        if (!expected.Note) return false;
        const QString status = PieceAt(now, u'^', 5);
        if (status.isEmpty()) return std::nullopt;
        return status != u"UNSIGNED";
    }
    case TFilingStep::Erase:
    case TFilingStep::Header:
        break;
    }
    return std::nullopt;
}
