// Odd server answers never crash a reader: short lines, lone delimiters, counts and numbers
// that are not numbers, empty answers. Run under the sanitizers, these catch out-of-range reads.

#include "readallanswers.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

QList<QStringList> OddAnswers() {
    const QStringList odd{QString(),
                          QStringLiteral("^"),
                          QStringLiteral("^^^^^^^^^^^^^^^^^^^^^^^^"),
                          QStringLiteral("|"),
                          QStringLiteral(",|"),
                          QStringLiteral("999999999999,99999999999|x"),
                          QStringLiteral("-1,-1|"),
                          QStringLiteral("1,1"),
                          QStringLiteral("=^=^=|=;"),
                          QStringLiteral(">^<^><^-^.^,"),
                          QString(QChar(0)) + QStringLiteral("^1"),
                          QStringLiteral("1|a^1^^^^^||||||||^^^")};
    QList<QStringList> answers{{}};
    for (const QString& line : odd) {
        answers << QStringList{line};
        answers << QStringList{line, line, line};
    }
    answers << odd;
    return answers;
}

TEST(RobustnessTest, EveryReaderTakesOddAnswers) {
    for (const QStringList& lines : OddAnswers())
        ReadAllAnswers(lines);
    SUCCEED();
}

} // namespace
