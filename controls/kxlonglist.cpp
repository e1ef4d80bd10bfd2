/*
 * Keeps a window of loaded rows in FItems and works out what to ask the owner for as the view
 * scrolls. The scrolling methods call Request when few rows are left on that side; it trims, picks
 * the start text and calls NeedData, and ForDataUse then inserts the lines at the index Request
 * noted. Insertions and deletions come back through the observer methods, which shift the water
 * mark, top and tracked row. FInternal marks rows paged in here, so that they are not taken for
 * the owner's additions to the short list.
 */
#include "kxlonglist.h"

#include "kxcolumns.h"
#include "kxlistmodel.h"

#include <algorithm>

TKXLongList::TKXLongList(TKXStrings& items, TTranslator translator)
    : FItems(items)
    , FTranslator(std::move(translator)) {}

const QStringList& TKXLongList::Anchors() {
    static const QStringList anchors = [] {
        // Index p is bar position p, so there must be exactly 101 entries, in ascending order
        // without regard to case, since SetScrollFromTop walks them upwards.
        QStringList a{QString(), QStringLiteral(" ")};
        const char* const words[] = {
            "ACE", "ADG", "ALA", "AMI", "ANA", "ANT", "ARE", "ASU", "AZO", "BCP", "BIC",
            "BOO", "BST", "CAF", "CAR", "CD6", "CHE", "CHO", "CMC", "CON", "CPD", "CVI",
            "DAA", "DEF", "DEP", "DIA", "DIH", "DIP", "DP ", "EAR", "EM ", "EPI", "ETH",
            "F2G", "FIB", "FML", "FUM", "GEL", "GLU", "GPQ", "HAL", "HEM", "HIS", "HUN",
            "HYL", "IDS", "IND", "INT", "ISO", "KEX", "LAN", "LEV", "LOY", "MAG", "MAX",
            "MER", "MET", "MIC", "MON", "MUD", "NAI", "NEU", "NIT", "NUC", "OMP", "OTH",
            "P42", "PAR", "PEN", "PHA", "PHO", "PLA", "POL", "PRA", "PRO", "PSE", "PYR",
            "RAN", "REP", "RIB", "SAA", "SCL", "SFL", "SMO", "SPO", "STR", "SUL", "TAG",
            "TET", "THI", "TOL", "TRI", "TRY", "UNC", "VAR", "VIT", "WRO", "ZYM"};
        for (const char* w : words)
            a.append(QString::fromLatin1(w));
        a.append(QString(3, QChar(127)));
        Q_ASSERT(a.size() == 101);
        return a;
    }();
    return anchors;
}

// CAR becomes CAQ~, which sorts before CAR but after texts such as CAQZ. An empty text stays
// empty.
QString TKXLongList::JustBefore(const QString& s) {
    if (s.isEmpty()) return s;
    QString out = s;
    out[out.size() - 1] = QChar(char16_t(out.back().unicode() - 1));
    return out + u'~';
}

void TKXLongList::SetTop(int top) {
    // With 60 rows and a page of 20, a top of 50 becomes 40, so the last page stays full.
    FTop = std::clamp(top, 0, LastTop());
}

int TKXLongList::LastTop() const {
    return std::max(0, FItems.Count() - FPageSize);
}

// With a positive LookupPiece the first row whose display text begins with `s` supplies that piece
// of its full record; if no row matches, `s` itself is used.
QString TKXLongList::LookupText(const QString& s) const {
    if (LookupPiece <= 0) return s;
    const int found = FItems.PlainText()->FindPrefix(s);
    return found < 0 ? s : TKXColumns::Piece(FItems.Get(found), Delimiter, LookupPiece);
}

void TKXLongList::DeleteRange(int from, int to) {
    // Runs from the end so that the indices still to be deleted do not shift.
    for (int i = to - 1; i >= from; --i)
        FItems.Delete(i);
}

void TKXLongList::Trim() {
    if (FItems.Count() <= TrimLimit) return;
    // Travelling backwards drops the rows below the page: with top 40, page 20 and 1200 rows, rows
    // 60 to 1199 go. Travelling forwards drops the long rows above the top.
    if (FDirection < 0) {
        DeleteRange(std::max(FTop + FPageSize, FWaterMark), FItems.Count());
    } else if (FTop > FWaterMark) {
        DeleteRange(FWaterMark, FTop); // moves the top up with the rows
    }
}

void TKXLongList::Request(const QString& startFrom, int direction) {
    FInRequest = true;
    FDataAdded = false;
    FDirection = direction;
    // Trimming comes first, so that the row count, start text and insertion index below describe
    // the rows that remain.
    if (direction != 0) Trim();
    const bool longItems = FItems.Count() > FWaterMark;
    QString start = startFrom;
    if (direction < 0) {
        if (longItems) start = FItems.PlainText()->Display(FWaterMark);
    } else if (direction > 0) {
        if (longItems) start = FItems.PlainText()->Display(FItems.Count() - 1);
    } else {
        FInternal = true;
        DeleteRange(FWaterMark, FItems.Count());
        FInternal = false;
        // The last anchor stands for the end of the data: the owner gets an empty start and
        // direction -1. Any other restart runs forwards.
        const bool fromEnd = start == QString(3, QChar(127));
        if (fromEnd) start.clear();
        FDirection = fromEnd ? -1 : 1;
    }
    start = LookupText(start);
    if (CaseChanged) start = start.toUpper();
    start.truncate(128);
    // The text is cut at the first control character, so a tab after CAR leaves just CAR.
    for (qsizetype i = 0; i < start.size(); ++i)
        if (start[i].unicode() < 32) {
            start.truncate(i);
            break;
        }
    // Forward pages go after the last row, backward pages directly below the short list.
    FInsertAt = FDirection > 0 ? FItems.Count() : FWaterMark;
    if (NeedData) NeedData(start.left(64), FDirection, FInsertAt);
    FInRequest = false;
    // A restart may leave fewer rows than before, so the old top can lie past the end.
    FTop = std::clamp(FTop, 0, LastTop());
}

void TKXLongList::ForDataUse(const QStringList& lines) {
    if (lines.isEmpty()) return;
    const bool longItems = FItems.Count() > FWaterMark;
    if (FDirection < 0 && longItems &&
        lines.last().compare(FItems.Get(FWaterMark), Qt::CaseInsensitive) == 0)
        return; // the same page again
    // The owner may deliver a page in either order; comparing the display texts of its two ends
    // tells which. A single line counts as ascending.
    const bool ascending = QString::compare(FTranslator(lines.first()), FTranslator(lines.last()),
                                            Qt::CaseInsensitive) <= 0;
    // Without this flag AddIndexOverride would send each line to the water mark and lengthen the
    // short list.
    FInternal = true;
    const qsizetype n = lines.size();
    if (FDirection < 0) {
        // The answer may come late, when the list has changed, so the noted index is limited to
        // the present long part. Each insertion at `at` pushes the earlier ones down, hence the
        // reverse order: C, B, A inserted at 5 end as A, B, C.
        const int at = std::clamp(FInsertAt, FWaterMark, FItems.Count());
        for (qsizetype k = 0; k < n; ++k)
            FItems.Insert(at, lines[ascending ? n - 1 - k : k]);
    } else {
        for (qsizetype k = 0; k < n; ++k)
            FItems.Insert(FItems.Count(), lines[ascending ? k : n - 1 - k]);
    }
    FInternal = false;
    FDataAdded = true;
}

void TKXLongList::InitLongList(const QString& s) {
    // Looked up before Request deletes the loaded pages, while the matching record can still be
    // found.
    QString text = LookupText(s);
    if (CaseChanged) text = text.toUpper();
    text = JustBefore(text);
    Request(text, 0);
    SetTop(text.isEmpty() ? 0 : FWaterMark);
    FScrollPos = 0;
    SetScrollFromTop();
}

void TKXLongList::ClearTop() {
    // Ends because ItemDeleted lowers the water mark for each row, so this object must be the
    // observer of FItems.
    while (FWaterMark > 0)
        FItems.Delete(0);
}

void TKXLongList::InsertSeparator() {
    if (FWaterMark == 0) return;
    // Add is redirected to the water mark and raises it, so both rows end the short list, in this
    // order.
    FItems.Add(QStringLiteral("^") + QString(76, u'_'));
    FItems.Add(QStringLiteral("^ "));
}

// Counts only shown rows: two steps from 10 with row 11 hidden give 13. At either end it stops at
// the last row reached.
int TKXLongList::Step(int from, int visibleRows) const {
    const int count = FItems.Count();
    int i = from;
    const int dir = visibleRows < 0 ? -1 : 1;
    for (int n = std::abs(visibleRows); n > 0;) {
        const int next = i + dir;
        if (next < 0 || next >= count) break;
        i = next;
        if (!IsHidden || !IsHidden(i)) --n;
    }
    return i;
}

void TKXLongList::LineUp() {
    // Asks for more when less than a page of long rows lies above the top: with water mark 5 and
    // page 20, a top of 24 asks and 25 does not.
    if (FTop - FPageSize < FWaterMark && FItems.Count() > FWaterMark) Request(QString(), -1);
    SetTop(Step(FTop, -1));
    SetScrollFromTop();
}

void TKXLongList::PageUp() {
    if (FTop - FPageSize < FWaterMark && FItems.Count() > FWaterMark) Request(QString(), -1);
    SetTop(Step(FTop, -FPageSize));
    SetScrollFromTop();
}

void TKXLongList::LineDown() {
    // Asks when fewer than two pages remain from the top on: with 100 rows and page 20, a top of
    // 61 asks and 60 does not.
    if (FItems.Count() - FTop < 2 * FPageSize) Request(QString(), 1);
    SetTop(Step(FTop, 1));
    SetScrollFromTop();
}

void TKXLongList::PageDown() {
    if (FItems.Count() - FTop < 2 * FPageSize) Request(QString(), 1);
    SetTop(Step(FTop, FPageSize));
    SetScrollFromTop();
}

void TKXLongList::ThumbTo(int p) {
    p = std::clamp(p, 0, 100);
    Request(Anchors()[p], 0);
    if (p == 0)
        SetTop(0);
    else if (p == 100)
        SetTop(LastTop());
    else
        SetTop(FWaterMark);
    // Set directly, not from the top text, so the thumb stays where it was released.
    FScrollPos = p;
}

int TKXLongList::MakeVisible(int index) {
    // Each step may fetch and trim, so the row is followed through insertions and deletions.
    FTracked = index;
    for (int guard = 0; guard < 1000000; ++guard) {
        const int before = FTop;
        if (FTracked >= FTop + FPageSize)
            LineDown();
        else if (FTracked < FTop)
            LineUp();
        else
            break;
        // A step that leaves the top in place, as at the end of the list, will not bring the row
        // into view.
        if (FTop == before) break;
    }
    const int row = std::clamp(FTracked, 0, std::max(0, FItems.Count() - 1));
    FTracked = -1;
    return row;
}

// Position 0 is kept for the short list and an empty list. Otherwise it is the first anchor not
// below the top text: CAT gives 17, the place of CD6.
void TKXLongList::SetScrollFromTop() {
    if (FTop < FWaterMark || FItems.Count() == 0) {
        FScrollPos = 0;
        return;
    }
    const QString top = FItems.PlainText()->Display(FTop);
    const QStringList& a = Anchors();
    int p = 1;
    while (p < 100 && a[p].compare(top, Qt::CaseInsensitive) < 0)
        ++p;
    FScrollPos = p;
}

int TKXLongList::AddIndexOverride() {
    return FInternal ? -1 : FWaterMark;
}

void TKXLongList::ItemInserted(int index) {
    if (FTracked >= 0 && index <= FTracked) ++FTracked;
    if (!FInternal && index <= FWaterMark) ++FWaterMark;
    // During a backward request a row inserted at the top itself also pushes the top down, so the
    // view stays on the same row. Forward pages never move it.
    if (FInRequest ? index <= FTop && FDirection < 0 : index < FTop) ++FTop;
}

void TKXLongList::ItemDeleted(int index) {
    if (FTracked >= 0 && index < FTracked) --FTracked;
    if (!FInternal && index < FWaterMark) --FWaterMark;
    if (index < FTop) --FTop;
}

void TKXLongList::ItemsCleared() {
    FWaterMark = 0;
    FTop = 0;
    FScrollPos = 0;
}
