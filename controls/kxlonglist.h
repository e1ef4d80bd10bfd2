#pragma once
// TKXLongList: the paging state of a long list, apart from any widget. The items at the top up
// to the water mark (ShortCount) are the short list the owner added itself; the rest are pages
// the owner hands over with ForDataUse in answer to NeedData requests (forwards from the last
// item, backwards from the first long-list item, or a restart at a text). It keeps the top index
// of the view and the position (0..100) of the list's own scroll bar, whose positions stand for
// 101 anchor texts. Before a request a list of more than 1,000 items is trimmed on the side away
// from the direction of travel, never into the short list, so a list never grows past about
// 1,000 items plus one page.
//
// The owner may answer a request at once (inside NeedData) or later. Not thread-safe.

#include "kxstrings.h"

#include <QString>
#include <QStringList>
#include <functional>

class TKXLongList : public IKXStringsObserver {
public:
    static constexpr int TrimLimit = 1000;
    using TNeedData = std::function<void(const QString& startFrom, int direction, int insertAt)>;
    using TTranslator = std::function<QString(const QString&)>;

    TKXLongList(TKXStrings& items, TTranslator translator);

    TNeedData NeedData;
    // Rows the view does not show (hidden synonyms); scrolling skips them.
    std::function<bool(int)> IsHidden;
    int LookupPiece = 0;
    bool CaseChanged = true;
    QChar Delimiter = u'^';

    int ShortCount() const { return FWaterMark; }
    // The items already present when the list becomes long form its short list.
    void SetShortCount(int count) { FWaterMark = count; }
    int Top() const { return FTop; }
    void SetTop(int top);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int rows) { FPageSize = rows < 1 ? 1 : rows; }
    int ScrollPos() const { return FScrollPos; }
    int Direction() const { return FDirection; }
    int InsertAt() const { return FInsertAt; }
    bool InRequest() const { return FInRequest; }
    int LastTop() const; // the top of the last full page

    // Steps of a request; direction 1 forwards, -1 backwards, 0 restart at `startFrom`.
    void Request(const QString& startFrom, int direction);
    void ForDataUse(const QStringList& lines);
    void InitLongList(const QString& s);
    void ClearTop();
    void InsertSeparator();

    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    // The thumb released at p (0..100); Home and End are 0 and 100.
    void ThumbTo(int p);
    // Scrolls (fetching as needed) until row `index` is on the page; returns the row, which may
    // have moved when rows above were trimmed.
    int MakeVisible(int index);
    void SetScrollFromTop();

    // "", " ", "ACE", ..., "ZYM", and three characters of code 127.
    static const QStringList& Anchors();
    // The text the server should start just before: last character lowered by one, then "~".
    static QString JustBefore(const QString& s);

    int AddIndexOverride() override;
    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;

private:
    QString LookupText(const QString& s) const;
    void Trim();
    void DeleteRange(int from, int to); // [from, to)
    int Step(int from, int visibleRows) const;
    TKXStrings& FItems;
    TTranslator FTranslator;
    int FWaterMark = 0, FTop = 0, FPageSize = 1, FScrollPos = 0;
    int FDirection = 0, FInsertAt = 0, FTracked = -1;
    bool FInRequest = false, FDataAdded = false, FInternal = false;
};
