/*
 * Holds a patient's flowsheet as the server sent it and answers what the grid shows for a row.
 * Load walks the lines once, noting for each entry where its comments and complications lie, and
 * also finds the highest entry number and packs the recent outside INRs. Entries count from 0
 * while grid rows count from 1 below the header, so the row methods subtract one. Changed comments
 * are kept beside the loaded lines. One edit runs at a time: BeginEdit takes the disposition out
 * of the comments, and CancelEdit, FinishEdit or ApplyEdit ends the edit.
 */
#include "flowsheet.h"

#include "datetext.h"
#include "integertext.h"
#include "kxfn.h"
#include "wirecodec.h"

#include <algorithm>

namespace {

constexpr int kRecentInrMonths = 6;

QString DateOf(const QString& line) {
    return PieceAt(line, u'^', 1).section(u'|', 1, 1);
}

struct TRecentInr {
    QString Piece; // "^" + INR + "^" + date
    QDate Drawn;
};

// "^" and the pieces in flowsheet order. The list goes out as one literal, which carries at most
// Wire::MaxLPackLength characters: when they do not all fit, the most recent whole ones are sent.
QString PackRecentInrs(const QList<TRecentInr>& recent) {
    qsizetype length = 1;
    for (const TRecentInr& r : recent)
        length += r.Piece.size();
    QList<bool> kept(recent.size(), true);
    // Pieces are dropped oldest first until the rest fits; of two drawn on the same day the
    // earlier in the flowsheet goes first. They are marked through an index and not removed, so
    // that the kept ones still go out in flowsheet order.
    if (length > Wire::MaxLPackLength) {
        QList<qsizetype> byAge(recent.size());
        for (qsizetype i = 0; i < byAge.size(); ++i)
            byAge[i] = i;
        std::stable_sort(byAge.begin(), byAge.end(), [&](qsizetype a, qsizetype b) {
            return recent[a].Drawn < recent[b].Drawn;
        });
        for (qsizetype i = 0; i < byAge.size() && length > Wire::MaxLPackLength; ++i) {
            kept[byAge[i]] = false;
            length -= recent[byAge[i]].Piece.size();
        }
    }
    QString list;
    list.reserve(length);
    list += u'^';
    for (qsizetype i = 0; i < recent.size(); ++i)
        if (kept[i]) list += recent[i].Piece;
    return list;
}

// The text up to the first `delimiter`, or all of it.
QStringView Until(QStringView text, QChar delimiter) {
    const qsizetype end = text.indexOf(delimiter);
    return end < 0 ? text : text.left(end);
}

} // namespace

bool IsOwnLab(QStringView location) {
    return location == u"VOZA" || location == u"PQZMC";
}

// Starts from a fresh object, so changed comments and an edit under way do not carry over to the
// new lines, whose entry indexes mean something else.
void TFlowsheet::Load(const QStringList& lines, const QDate& today) {
    *this = TFlowsheet();
    FLines = lines;
    // An entry takes at least one line: reserving for all of them keeps the arrays from
    // regrowing on long histories.
    FEntries.reserve(lines.size());
    FEntryLines.reserve(lines.size());
    qsizetype k = 0;
    int highest = 0;
    QList<TRecentInr> recent;
    while (k < lines.size()) {
        const QString& line = lines[k];
        const int e = int(FEntries.size());
        FEntries << line;

        // Each entry line is split once: long histories have thousands.
        const TPieces pieces(line, u'^');
        const QStringView number = pieces.Piece(2);
        if (!number.isEmpty()) {
            const int value = IntegerOr(number, -1);
            // Strictly greater: when a number occurs twice the first entry keeps the place, and
            // numbers of 0 or below do not count.
            if (value > highest) {
                highest = value;
                FHighestEntryNumber = number.toString();
                FLastEntryIndex = e;
            }
        }

        const QStringView first = pieces.Piece(1);
        const qsizetype bar = first.indexOf(u'|');
        const QStringView counts = Until(first, u'|');
        const QStringView date = bar < 0 ? QStringView() : Until(first.mid(bar + 1), u'|');
        const QStringView inr = pieces.Piece(3);
        // Results from the clinic's own labs are left out here; an entry also needs a readable
        // date less than six whole months from today.
        if (!inr.isEmpty() && !IsOwnLab(Until(pieces.Piece(4), u'|'))) {
            const QDate drawn = ReadDateText(date);
            if (drawn.isValid() && WholeMonthsApart(drawn, today) < kRecentInrMonths)
                recent.append({u'^' + inr + u'^' + date, drawn});
        }

        // An entry whose first piece has no counts at all is told apart from one that says "0,0":
        // the latter has lists and shows "none" as its comment, the former counts as holding no
        // results.
        const bool hasLists = !counts.isEmpty();
        const qsizetype comma = counts.indexOf(u',');
        const int m = qMax(0, IntegerOr(Until(counts, u','), 0));
        const int c =
            qMax(0, IntegerOr(comma < 0 ? QStringView() : Until(counts.mid(comma + 1), u','), 0));
        const qsizetype commentEnd = qMin(k + 1 + qsizetype(m), lines.size());
        const qsizetype complicationEnd = qMin(commentEnd + qsizetype(c), lines.size());
        FEntryLines.append({qint32(k + 1), qint32(commentEnd), qint32(complicationEnd), hasLists,
                            hasLists && m == 0});
        k = complicationEnd;
    }
    FRecentInrList = PackRecentInrs(recent);
    // The grid keeps a row for every result line, and at least one below the header.
    FRowCount = int(qMax<qsizetype>(qMax<qsizetype>(lines.size(), FEntries.size() + 1), 2));
}

QStringList TFlowsheet::Comments(int entry) const {
    if (entry < 0 || entry >= FEntryLines.size()) return {};
    // Changed comments win over the loaded lines, even when the changed list is empty; "none" then
    // no longer appears.
    if (const auto changed = FChangedComments.constFind(entry); changed != FChangedComments.cend())
        return *changed;
    const TEntryLines& at = FEntryLines[entry];
    if (at.NoComment) return {QStringLiteral("none")};
    return FLines.mid(at.Comments, at.Complications - at.Comments);
}

QStringList TFlowsheet::Complications(int entry) const {
    if (entry < 0 || entry >= FEntryLines.size()) return {};
    const TEntryLines& at = FEntryLines[entry];
    return FLines.mid(at.Complications, at.End - at.Complications);
}

QString TFlowsheet::User(int entry) const {
    if (entry < 0 || entry >= FEntryLines.size()) return {};
    // The entry's own line stands just before its first comment line. It is read from FLines,
    // which ApplyEdit leaves alone, so the user shown is the one the server sent.
    return PieceAt(FLines[FEntryLines[entry].Comments - 1], u'^', 10);
}

bool TFlowsheet::HasComplications(int entry) const {
    return entry >= 0 && entry < FEntryLines.size() &&
           FEntryLines[entry].End > FEntryLines[entry].Complications;
}

void TFlowsheet::SetComments(int entry, const QStringList& comments) {
    // An index out of range is ignored; CancelEdit relies on this when no edit is open and its
    // index comes out as -2.
    if (entry >= 0 && entry < FEntryLines.size()) FChangedComments.insert(entry, comments);
}

QStringList TFlowsheet::ColumnTitles() {
    return {QStringLiteral("INR date"), QStringLiteral("INR"), QStringLiteral("Pt Notice"),
            QStringLiteral("TWD"), QStringLiteral("Comp")};
}

// Cells come from FEntries, the copy that ApplyEdit rewrites, so a correction shows without a new
// load.
QStringList TFlowsheet::RowCells(int row) const {
    if (row == 0) return ColumnTitles();
    const int e = row - 1;
    if (e < 0 || e >= FEntries.size()) return QStringList(5, QString());
    const QString& line = FEntries[e];
    return {DateOf(line), PieceAt(line, u'^', 3), PieceAt(line, u'^', 8), PieceAt(line, u'^', 6),
            HasComplications(e) ? QStringLiteral(" *") : QString()};
}

int TFlowsheet::TopRow(int rowsInView) const {
    const int inView = qMax(1, rowsInView);
    // With 30 entries and 10 rows in view the top row is 21, which leaves rows 21 to 30 showing;
    // -1 means the entries fit and no scrolling is needed.
    return EntryCount() > inView ? EntryCount() - inView + 1 : -1;
}

int TFlowsheet::ShownRows(int rowsInView) const {
    // The upper bound leaves out the header row: with 10 grid rows and 20 in view the answer is 9.
    return qBound(0, qMax(EntryCount(), rowsInView), FRowCount - 1);
}

bool TFlowsheet::RowHoldsEntry(int row) const {
    const int e = row - 1;
    return e >= 0 && e < FEntryLines.size() && FEntryLines[e].HasLists;
}

TCellSelection TFlowsheet::SelectCell(int row, int column) const {
    TCellSelection s;
    const int e = row - 1;
    const bool inRange = e >= 0 && e < FEntries.size();
    // Complications are shown just for a marked cell in the last column; an unmarked cell there
    // falls back to the comments like the other columns.
    if (column == 4 && RowCells(row).value(4) == u" *") {
        s.Caption = QStringLiteral("Complications Noted:");
        if (inRange) s.Lines = Complications(e);
    } else {
        s.Caption = QStringLiteral("Comments:");
        if (inRange) s.Lines = Comments(e);
    }
    s.NoResults = !RowHoldsEntry(row);
    return s;
}

std::optional<TFlowsheetEditStart> TFlowsheet::BeginEdit(int row) {
    if (!RowHoldsEntry(row)) return std::nullopt;
    // An edit still open is undone before this row's comments are read. Otherwise starting again
    // on the same row would split comments that had already lost their disposition, and the held
    // part would be overwritten.
    CancelEdit();
    const int e = row - 1;
    const QStringList cells = RowCells(row);
    TFlowsheetEditStart edit;
    edit.Row = row;
    edit.EntryNumber = PieceAt(FEntries[e], u'^', 2);
    edit.Date = cells[0];
    edit.GroupCaption = QStringLiteral("EDIT MODE - ") + cells[0];
    edit.Inr = cells[1];
    edit.Notice = cells[2];
    edit.WeeklyDose = cells[3];
    edit.RemoveComplicationsShown = HasComplications(e);
    // The disposition is held apart so that the memo offers just the remaining comments; the
    // entry's comments stay without it until the edit ends.
    FHeld = SplitHeldDisposition(Comments(e));
    SetComments(e, FHeld.Remaining);
    FEditRow = row;
    edit.MemoLines = FHeld.Remaining;
    const QString user = User(e);
    edit.EnteredBy = user.isEmpty() ? QString() : QStringLiteral("Entered by: ") + user;
    return edit;
}

// Puts the held disposition back into the comments. The row is reset last because the entry index
// is taken from it.
void TFlowsheet::CancelEdit() {
    const int e = FEditRow - 1;
    SetComments(e, RestoreHeldDisposition(FHeld));
    FHeld = THeldDisposition();
    FEditRow = -1;
}

// Ends the edit without restoring the comments. The held part is returned, as it is cleared here
// and the caller may still need it.
THeldDisposition TFlowsheet::FinishEdit() {
    const THeldDisposition held = FHeld;
    FHeld = THeldDisposition();
    FEditRow = -1;
    return held;
}

void TFlowsheet::ApplyEdit(const TFlowsheetCorrection& correction) {
    const int e = FEditRow - 1;
    if (e >= 0 && e < FEntries.size()) {
        QStringList pieces = FEntries[e].split(u'^');
        // The notice is the eighth piece, index 7, so a shorter line is filled up with empty
        // pieces before they are set.
        while (pieces.size() < 8)
            pieces << QString();
        QStringList first = pieces[0].split(u'|');
        while (first.size() < 2)
            first << QString();
        // Just the date is replaced. The counts before it stay as loaded, which does no harm to
        // the ranges, since those were worked out in Load and are not read from this line again.
        first[1] = correction.Date;
        pieces[0] = first.join(u'|');
        pieces[2] = correction.Inr;
        pieces[5] = correction.WeeklyDose;
        pieces[7] = correction.Notice;
        FEntries[e] = pieces.join(u'^');
        SetComments(e, correction.Comments);
        // No complication lines are left in the entry's range.
        if (correction.ComplicationsRemoved) FEntryLines[e].End = FEntryLines[e].Complications;
    }
    // Not CancelEdit, which would overwrite the comments just set with the ones from before the
    // edit.
    FinishEdit();
}
