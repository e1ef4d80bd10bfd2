#pragma once
// The flowsheet of past visits from "KXPL1 FLOWTT": each entry line (counts "m,c|date" ^ entry
// number ^ INR ^ lab ^ strength ^ weekly dose ^ daily mg ^ notice ^ ... ^ user ^ ... ^ visit code)
// followed by its m comment lines and c complication lines. Keeps the arrays the window reads,
// the grid's cells as data, the recent outside INRs for the chart, the edit-mode selection with
// its held disposition, and what the last entry hands to the visit entry.
//
// Built once per run from the result lines; a short or odd answer never crashes it (counts that
// are not numbers read as none, counts past the end stop at the last line).
//
// Long histories hold tens of thousands of lines, so loading reads each entry line once and
// keeps, per entry, only where its comments and complications lie in the answer (which it
// shares, copying no line): a small record in one array. The lists are made when asked for.

#include "helddisposition.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What selecting a cell shows, and the edit-mode preparation when the page is in edit mode.
struct TCellSelection {
    QString Caption;        // "Comments:" or "Complications Noted:"
    QStringList Lines;      // shown in the comment area
    bool NoResults = false; // the row holds no entry: the "No Results" warning, nothing else
};

struct TFlowsheetEditStart {
    int Row = 0;
    QString EntryNumber;
    QString Date;
    QString GroupCaption; // "EDIT MODE - " + the date cell
    QString Inr, Notice, WeeklyDose;
    bool RemoveComplicationsShown = false;
    QStringList MemoLines; // the comments without the held disposition
    QString EnteredBy;     // "Entered by: " + the user
};

// A filed edit of the row being edited: the values its cells show and the comments it keeps.
struct TFlowsheetCorrection {
    QString Date, Inr, Notice, WeeklyDose;
    QStringList Comments;
    bool ComplicationsRemoved = false;
};

class TFlowsheet {
public:
    void Load(const QStringList& lines, const QDate& today);

    const QStringList& FlowsheetEntries() const { return FEntries; }
    int EntryCount() const { return int(FEntries.size()); }
    // The page's "&Edit" needs an entry in the first row.
    bool HasEntriesToEdit() const { return !RowCells(1).value(0).isEmpty(); }
    // An entry's comment lines ("none" for a count of 0), complication lines and user (piece
    // 10); empty for an index past the entries.
    QStringList Comments(int entry) const;
    QStringList Complications(int entry) const;
    QString User(int entry) const;
    // The entry with the largest entry number (-1 before any); equal numbers keep the first.
    int LastEntryIndex() const { return FLastEntryIndex; }
    QString HighestEntryNumber() const { return FHighestEntryNumber; }

    // The grid: one fixed header row, then one row per entry; rows past the last entry are empty.
    static QStringList ColumnTitles();
    int RowCount() const { return FRowCount; }
    QStringList RowCells(int row) const;
    // Rows below the header that the grid as designed has in view.
    static constexpr int DesignedRowsInView = 8;
    // The top row to scroll to so the last entry sits on the bottom one of `rowsInView` rows;
    // -1 when every entry fits and the grid stays at its top.
    int TopRow(int rowsInView = DesignedRowsInView) const;
    // The rows below the header a grid with `rowsInView` rows in view shows: every entry, and the
    // empty rows past the last one only as far as they fill the view.
    int ShownRows(int rowsInView) const;

    // "^" followed by "^INR^date" for each recent outside result, for "KXPL1 OUTINR"; the most
    // recent whole ones when they all would not fit in one literal.
    QString RecentInrList() const { return FRecentInrList; }

    TCellSelection SelectCell(int row, int column) const;
    // Edit mode: prepares `row` for editing and holds its disposition; nullopt when the row holds
    // no entry. The held line leaves the entry's stored comments until CancelEdit.
    std::optional<TFlowsheetEditStart> BeginEdit(int row);
    void CancelEdit();
    // The edit was filed: the held line goes with it (the edit appends it again), not back.
    THeldDisposition FinishEdit();
    // The edit was filed: the row takes its values and comments in place (the held line is among
    // them), removed complications leave it, and the edit ends.
    void ApplyEdit(const TFlowsheetCorrection& correction);
    const THeldDisposition& HeldDisposition() const { return FHeld; }
    int EditRow() const { return FEditRow; }

    // Completing a visit discards the entry lines.
    void DiscardEntries() { FEntries.clear(); }

private:
    // Where an entry's lines lie in the answer: its entry line just before Comments, comments
    // from Comments to Complications, then complications to End.
    struct TEntryLines {
        qint32 Comments = 0, Complications = 0, End = 0;
        bool HasLists = false;  // the counts were not empty
        bool NoComment = false; // a comment count of 0: the comment "none"
    };

    bool RowHoldsEntry(int row) const;
    bool HasComplications(int entry) const;
    void SetComments(int entry, const QStringList& comments);

    QStringList FLines; // the answer, shared
    QStringList FEntries;
    QList<TEntryLines> FEntryLines;
    // Comments an edit has changed, by entry.
    QHash<int, QStringList> FChangedComments;
    int FLastEntryIndex = -1;
    QString FHighestEntryNumber = QStringLiteral("0");
    int FRowCount = 2;
    QString FRecentInrList = QStringLiteral("^");
    THeldDisposition FHeld;
    int FEditRow = -1;
};

// The clinic's own laboratory.
bool IsOwnLab(QStringView location);

namespace FlowsheetText {
inline const QString Heading = QStringLiteral("Anticoagulation Activity (in order of INR entry)");
inline const QString NoResultsCaption = QStringLiteral("No Results");
inline const QString NoResults = QStringLiteral("No results for this entry");
inline const QString NoEntriesCaption = QStringLiteral("No Flowsheet Entries");
inline const QString NoEntries = QStringLiteral(
    "This tab is designed for editing existing flowsheet entries,\r\nbut none are yet available "
    "for this "
    "patient.\r\n\r\nPlease use the Enter Information tab to create an initial entry.");
inline const QString AcceptChangesCaption = QStringLiteral("Accept Changes");
inline const QString AcceptChanges =
    QStringLiteral("Please ACCEPT or CANCEL changes to daily dosing");
inline const QString EditModeHeading = QStringLiteral("EDIT MODE");
} // namespace FlowsheetText
