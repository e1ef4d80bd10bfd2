/*
 * Splits the haematocrit and INR answers into display fields, which each read overwrites.
 */
#include "labsummary.h"

#include "kxfn.h"

void TLabSummary::ReadHct(const QString& line) {
    HctValue = PieceAt(line, u'^', 1);
    HctDate = PieceAt(line, u'^', 2);
    HctTestName = PieceAt(line, u'^', 3);
    // Comparing in capitals finds "Hgb" or "Hemoglobin" anywhere in the name, however it is
    // written.
    const QString test = HctTestName.toUpper();
    HgbShown = test.contains(u"HGB") || test.contains(u"HEMOGLOBIN");
}

void TLabSummary::ReadInr(const QStringList& lines) {
    const QString first = lines.isEmpty() ? QString() : lines.first();
    LastInrValue = PieceAt(first, u'^', 1);
    LastInrDate = PieceAt(first, u'^', 3);
}
