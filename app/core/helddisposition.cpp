/*
 * Finds the disposition by the first word of the closing comments and takes it out, keeping the
 * Index and Original that RestoreHeldDisposition needs to undo this.
 */
#include "helddisposition.h"

namespace {

QString FirstWord(const QString& line) {
    return line.section(u' ', 0, 0);
}

bool IsDisposition(const QString& line) {
    const QString word = FirstWord(line);
    return word == u"Next" || word == u"Missed";
}

} // namespace

THeldDisposition SplitHeldDisposition(const QStringList& comments) {
    THeldDisposition held;
    held.Remaining = comments;
    if (comments.isEmpty()) return held;
    const int last = int(comments.size()) - 1;
    const QString word = FirstWord(comments[last]);
    if (IsDisposition(comments[last])) {
        held.Index = last;
        held.Line = comments[last];
    } else if (word == u"Edited") {
        // Only the line just before "Edited" is tried: with three comments, the middle one being
        // "Next draw: ...", Index is 1. If it is no disposition, Index stays -1 and nothing is
        // removed.
        if (last >= 1 && IsDisposition(comments[last - 1])) {
            held.Index = last - 1;
            held.Line = comments[last - 1];
        }
    } else {
        // An old entry whose last line is the bare next draw.
        held.Index = last;
        // Only Line gains the prefix; Original, set below, keeps the bare text, so a cancel
        // restores what was stored.
        held.Line = QStringLiteral("Next draw: ") + comments[last];
    }
    if (held.Index >= 0) {
        held.Original = comments[held.Index];
        held.Remaining.removeAt(held.Index);
    }
    return held;
}

QStringList RestoreHeldDisposition(const THeldDisposition& held) {
    QStringList comments = held.Remaining;
    // The clamp keeps the insert within the list if Remaining has become shorter than Index.
    if (held.Index >= 0)
        comments.insert(qMin<qsizetype>(held.Index, comments.size()), held.Original);
    return comments;
}
