#pragma once
// TKXListBox: a list of `^`-delimited server records. It keeps each item's full record
// (Items, a TKXStrings) beside the display text it shows (chosen Pieces lined up at
// TabPositions), gives the owner the record's identifier (field 1), can show a check box per
// item, and can run as a long list that asks its owner for pages (OnNeedData) while the user
// scrolls, never holding more than about 1,000 items. It is also the list of TKXComboBox.
//
// Events are single owner callbacks, as assigned by the owner; they are called on the GUI
// thread from inside the control's handling. Errors from misuse throw EKXListError. The list
// owns its items' records; the shared TItemTip lives while any list lives.

#include "kxcolumns.h"
#include "kxlistmodel.h"
#include "kxlonglist.h"
#include "kxstrings.h"
#include "qzdynamicproperty.h"

#include <QColor>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QScrollBar;
class QStyleOptionViewItem;

// What a combo box hears from its list.
class IKXListHost {
public:
    virtual ~IKXListHost() = default;
    virtual void ListSelected() = 0;
    virtual void ListCheckChanged(int index) = 0;
    virtual void ListMouseUp(bool onItem, bool checkClicked) = 0;
    virtual void ListDblClick() = 0;
    virtual void ListMouseMoved() = 0;
    virtual bool ListDroppedDown() const = 0;
};

class TKXListBox : public QListView, public IQZDynamicProperty, public IKXBlackColorModeCompatible {
    Q_OBJECT
public:
    static constexpr int CheckIndent = 15;
    static constexpr int TextMargin = 2;

    using TNotifyEvent = std::function<void(TKXListBox*)>;
    using TNeedDataEvent =
        std::function<void(TKXListBox*, const QString& StartFrom, int Direction, int InsertAt)>;
    using TIndexEvent = std::function<void(TKXListBox*, int Index)>;
    using TBeforeDrawEvent =
        std::function<void(TKXListBox*, int Index, const QRect& Rect, QStyle::State State)>;
    using TDrawItemEvent = std::function<void(TKXListBox*, QPainter& Canvas, int Index,
                                              const QRect& Rect, QStyle::State State)>;
    using TSynonymEvent = std::function<void(TKXListBox*, const QString& Text, bool& IsSynonym)>;

    explicit TKXListBox(QWidget* parent = nullptr);
    ~TKXListBox() override;

    // Items and records
    TKXStrings& Items() { return *FItems; }
    TKXStrings& MItems() { return *FItems; }
    TKXListModel* ListModel() const { return FModel; }
    int Count() const { return FModel->Count(); }
    void Clear();
    void ClearTop();
    int AddReference(const QString& s, const QVariant& AReference);
    void InsertReference(int Index, const QString& s, const QVariant& AReference);
    int IndexOfReference(const QVariant& AReference) const;
    QVariant References(int Index) const;
    void SetReferences(int Index, const QVariant& value);
    QString DisplayText(int Index) const;

    // Columns
    QString Pieces() const { return FColumns.Pieces(); }
    void SetPieces(const QString& value);
    QChar Delimiter() const { return FColumns.Delimiter(); }
    void SetDelimiter(QChar value);
    QString TabPositions() const { return FColumns.TabPositions(); }
    void SetTabPositions(const QString& value);
    bool TabPosInPixels() const { return FColumns.TabPosInPixels(); }
    void SetTabPosInPixels(bool value);
    QList<int> PixelTabs() const;
    bool Sorted() const { return FModel->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    // The height a row takes: ItemHeight, or the font's line height when that is taller.
    int RowHeight() const;
    // The list's height that shows exactly `rows` whole rows inside its frame.
    int HeightForRows(int rows) const;

    // Selection and identifiers
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool IsItemSelected(int index) const;
    int FocusIndex() const;
    // The last item drawn with the focus but not selected, or -1.
    int NonSelectedIndex() const { return FNonSelectedIndex; }
    void SetFocusIndex(int index);
    QString ItemID() const;
    qint64 ItemIEN() const { return GetIEN(ItemIndex()); }
    qint64 GetIEN(int AnIndex) const;
    int SelectByID(const QString& AnID);
    int SelectByIEN(qint64 AnIEN);
    int SetExactByIEN(qint64 AnIEN, const QString& AnItem);
    int VerifyUnique(int SelectIndex, const QString& iText);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    int TopIndex() const;
    void SetTopIndex(int index);
    int VisibleRows() const;

    // Check boxes
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool value);
    bool FlatCheckBoxes() const { return FFlatCheckBoxes; }
    void SetFlatCheckBoxes(bool value);
    bool CheckEntireLine() const { return FCheckEntireLine; }
    void SetCheckEntireLine(bool value) { FCheckEntireLine = value; }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    bool Checked(int Index) const { return CheckedState(Index) == Qt::Checked; }
    void SetChecked(int Index, bool value) {
        SetCheckedState(Index, value ? Qt::Checked : Qt::Unchecked);
    }
    Qt::CheckState CheckedState(int Index) const;
    void SetCheckedState(int Index, Qt::CheckState value);
    QString CheckedString() const;
    void SetCheckedString(const QString& value);
    void ToggleCheck(int Index);

    // Long list
    bool LongList() const { return FLong != nullptr; }
    void SetLongList(bool value);
    int ShortCount() const { return FLong ? FLong->ShortCount() : 0; }
    void InitLongList(const QString& S);
    void ForDataUse(const QStringList& Strings);
    void InsertSeparator();
    int LookupPiece() const { return FLookupPiece; }
    void SetLookupPiece(int value);
    bool CaseChanged() const { return FCaseChanged; }
    void SetCaseChanged(bool value);
    TKXLongList* LongListState() const { return FLong.get(); }
    QScrollBar* LongScrollBar() const { return FLongBar; }

    // Synonyms
    QString SynonymChars() const { return FSynonymChars; }
    void SetSynonymChars(const QString& value) { FSynonymChars = value; }
    bool HideSynonyms() const { return FHideSynonyms; }
    void SetHideSynonyms(bool value);
    bool IsSynonym(int index);

    // Tips, mouse, hints
    bool ItemTipEnable() const { return FItemTipEnable; }
    void SetItemTipEnable(bool value) { FItemTipEnable = value; }
    QColor ItemTipColor() const;
    void SetItemTipColor(const QColor& value) { FItemTipColor = value; }
    int TipClientWidth() const;
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    void SetHintProperties(bool Restore, QWidget* MainForm);
    QString Caption() const;
    void SetCaption(const QString& value);
    bool BlackColorMode() const { return FBlackColorMode; }
    void SetBlackColorMode(bool Value) override;
    bool SupportsDynamicProperty(int PropertyID) const override;
    QString GetDynamicProperty(int PropertyID) const override;

    // The combo box's search: finds the typed text, selects and focuses it and scrolls it to
    // the top; returns the index or -1.
    int FindAndSelect(const QString& text);
    // Moves the focus as a navigation key does (Home, End, Page Up/Down, Up/Left, Down/Right).
    void NavigationKey(int key);
    // Enter or Space: selects the focused item and reports the selection.
    void SelectFocused();
    void ShowTipForFocus();
    void SetHost(IKXListHost* host, QWidget* captionParent);
    IKXListHost* Host() const { return FHost; }
    int ItemAt(const QPoint& pos) const;

    TNotifyEvent OnChange;
    TNeedDataEvent OnNeedData;
    TBeforeDrawEvent OnBeforeDraw;
    TDrawItemEvent OnDrawItem;
    TIndexEvent OnClickCheck;
    TSynonymEvent OnSynonymCheck;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TKXItemDelegate;
    void Rebuild();
    void UpdateRowHeights();
    void UpdateHidden(int first, int last);
    void SyncLongView();
    void LongBarAction(int action);
    void PlaceLongBar();
    void ReportSelection(bool always);
    void ShowTipForMouse(const QPoint& pos);
    void HideTip();
    void RefreshTip(int first, int last);
    void AfterFocusMove();
    QRect CheckBoxRect(const QRect& row) const;
    int StepVisible(int from, int n) const;
    QString TranslateText(const QString& full) const { return FColumns.Translate(full); }

    TKXListModel* FModel;
    std::unique_ptr<TKXStrings> FItems;
    std::unique_ptr<TKXLongList> FLong;
    QScrollBar* FLongBar = nullptr;
    TKXColumns FColumns;
    QPointer<QLabel> FCaptionLabel;
    QPointer<QWidget> FCaptionParent;
    IKXListHost* FHost = nullptr;
    QHash<QString, QString> FSavedHints;
    QColor FItemTipColor;
    QString FSynonymChars = QStringLiteral("<>");
    QPoint FLastMouse;
    int FItemHeight = 13;
    int FLookupPiece = 0;
    int FLastItemIndex = -1;
    int FNonSelectedIndex = -1;
    bool FMultiSelect = false, FCheckBoxes = false, FFlatCheckBoxes = true,
         FCheckEntireLine = false;
    bool FAllowGrayed = false, FCaseChanged = true, FHideSynonyms = false, FItemTipEnable = true;
    bool FRightClickSelect = false, FHideSelection = false, FBlackColorMode = false;
    bool FSyncing = false, FCheckClicked = false;
};
