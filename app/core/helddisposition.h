#pragma once
// Before a past entry is edited, its disposition line ("Next draw: ..." or "Missed ...") is
// taken off the end of its comments and held, so the edit shows only the clinical comments; the
// edit appends it again when it is filed and puts it back when it is cancelled. An "Edited ..."
// line that an earlier correction added may follow the disposition.

#include <QString>
#include <QStringList>
#include <optional>

struct THeldDisposition {
    // The line held for the edit; empty when the entry has none.
    QString Line;
    // Where it came from and its stored text, so a cancel can put it back; -1 for none.
    int Index = -1;
    QString Original;
    // The comments left for the edit memo.
    QStringList Remaining;
};

THeldDisposition SplitHeldDisposition(const QStringList& comments);
// The comments as they were before the split.
QStringList RestoreHeldDisposition(const THeldDisposition& held);
