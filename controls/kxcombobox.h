/*
 * Couples typing in the edit to a search of the list and writes the result back into the edit. A
 * key reaches EditKeyPress, which lets the owner and the list act on it before the edit does; a
 * changed text then goes through DoSearch, which selects a matching row and shows its display
 * text. Choices made in the list itself come back through the IKXListHost methods and also end in
 * the edit. Items, checks and the selected index live in the list, so many members here only
 * forward to it. FChangePending, FKeyIsDown and FKeyTimer together decide whether a search runs at
 * once or after a pause.
 */
#pragma once
// TKXComboBox: an edit joined to a TKXListBox. It completes what the user types from the list
// (the completed tail selected), can hold its text to list items, can show check boxes for
// choosing several items, gives the owner the identifier of the chosen record, and passes a
// long list's page requests to its owner. Two styles: kxcsSimple (the list always shown below
// the edit) and kxcsDropDown (a drop button opens the list in a floating TKXDropPanel).
//
// Tab, Enter and Escape still reach the form: a closed combo box leaves them to the dialog's
// default and cancel buttons. Events are single owner callbacks on the GUI thread. The combo
// box owns its edit, list and drop panel.

#include "kxcomboedit.h"
#include "kxdroppanel.h"
#include "kxlistbox.h"

#include <QTimer>
#include <QWidget>

// The zero value is kxcsDropDown, yet FStyle starts as kxcsSimple, so a zeroed or defaulted style
// value is not the same as a new combo box's style.
enum TKXComboStyle { kxcsDropDown, kxcsSimple };

class TKXComboBox : public QWidget,
                    public IKXListHost,
                    public IQZDynamicProperty,
                    public IKXBlackColorModeCompatible {
    Q_OBJECT
public:
    static constexpr int KeyPauseMs = 500;
    static constexpr int CheckButtonsHeight = 21;
    using TNotifyEvent = std::function<void(TKXComboBox*)>;
    using TKeyEvent = std::function<void(TKXComboBox*, int& Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(TKXComboBox*, QChar& Key)>;
    using TNeedDataEvent =
        std::function<void(TKXComboBox*, const QString& StartFrom, int Direction, int InsertAt)>;
    using TSynonymEvent = std::function<void(TKXComboBox*, const QString& Text, bool& IsSynonym)>;
    using TCheckedTextEvent = std::function<void(TKXComboBox*, int NumChecked, QString& Text)>;

    explicit TKXComboBox(QWidget* parent = nullptr);
    ~TKXComboBox() override;

    TKXComboEdit* Edit() const { return FEdit; }
    TKXListBox* ListBox() const { return FListBox; }
    // Null for as long as no panel has been created, so test it before use; the same goes for
    // DropButton().
    TKXDropPanel* DropPanel() const { return FDropPanel.get(); }
    TKXDropButton* DropButton() const { return FDropBtn; }
    // Points at a member, so the caller must not delete it or keep it longer than the combo box.
    QTimer* KeyPauseTimer() { return &FKeyTimer; }

    TKXComboStyle Style() const { return FStyle; }
    void SetStyle(TKXComboStyle value);
    int DropDownCount() const { return FDropDownCount; }
    // Values below 1 are ignored rather than clamped: after SetDropDownCount(0) a new combo box
    // still has 8.
    void SetDropDownCount(int value) {
        if (value >= 1) FDropDownCount = value;
    }
    bool ListItemsOnly() const { return FListItemsOnly; }
    void SetListItemsOnly(bool value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    int CharsNeedMatch() const { return FCharsNeedMatch; }
    // Out-of-range values move to the nearest limit: 0 becomes 1 and 20 becomes 15. The lower
    // limit means an empty text does not reach the threshold by itself.
    void SetCharsNeedMatch(int value) { FCharsNeedMatch = std::clamp(value, 1, 15); }
    bool UniqueAutoComplete() const { return FUniqueAutoComplete; }
    void SetUniqueAutoComplete(bool value) { FUniqueAutoComplete = value; }
    int MaxLength() const { return FEdit->maxLength(); }
    // Zero or a negative value means no special limit and sets 32767, the line edit's own default,
    // so MaxLength() then returns 32767 and not the value passed in.
    void SetMaxLength(int value) { FEdit->setMaxLength(value > 0 ? value : 32767); }
    QColor CheckBoxEditColor() const { return FCheckBoxEditColor; }
    void SetCheckBoxEditColor(const QColor& value);
    bool TemplateField() const { return FTemplateField; }
    void SetTemplateField(bool value);
    QString RpcCall() const { return FRpcCall; }
    void SetRpcCall(const QString& value) { FRpcCall = value; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& value);

    // Passed through to the list
    TKXStrings& Items() { return FListBox->Items(); }
    // The same object as Items(), so a change made through one is seen through the other.
    TKXStrings& MItems() { return FListBox->Items(); }
    void SetPieces(const QString& v) { FListBox->SetPieces(v); }
    void SetDelimiter(QChar v) { FListBox->SetDelimiter(v); }
    void SetTabPositions(const QString& v) { FListBox->SetTabPositions(v); }
    void SetTabPosInPixels(bool v) { FListBox->SetTabPosInPixels(v); }
    void SetSorted(bool v) { FListBox->SetSorted(v); }
    void SetItemHeight(int v) { FListBox->SetItemHeight(v); }
    void SetItemTipEnable(bool v) { FListBox->SetItemTipEnable(v); }
    void SetItemTipColor(const QColor& v) { FListBox->SetItemTipColor(v); }
    void SetLongList(bool v) { FListBox->SetLongList(v); }
    bool LongList() const { return FListBox->LongList(); }
    void SetLookupPiece(int v) { FListBox->SetLookupPiece(v); }
    void SetCaseChanged(bool v) { FListBox->SetCaseChanged(v); }
    void SetSynonymChars(const QString& v) { FListBox->SetSynonymChars(v); }
    void SetHideSynonyms(bool v) { FListBox->SetHideSynonyms(v); }
    bool CheckBoxes() const { return FListBox->CheckBoxes(); }
    void SetCheckBoxes(bool value);
    void SetFlatCheckBoxes(bool v) { FListBox->SetFlatCheckBoxes(v); }
    void SetCheckEntireLine(bool v) { FListBox->SetCheckEntireLine(v); }
    QString Caption() const { return FListBox->Caption(); }
    void SetCaption(const QString& value);
    int ShortCount() const { return FListBox->ShortCount(); }
    QString CheckedString() const { return FListBox->CheckedString(); }
    void SetCheckedString(const QString& v) { FListBox->SetCheckedString(v); }
    bool Checked(int i) const { return FListBox->Checked(i); }
    void SetChecked(int i, bool value);
    QString DisplayText(int i) const { return FListBox->DisplayText(i); }
    QVariant References(int i) const { return FListBox->References(i); }
    void SetReferences(int i, const QVariant& v) { FListBox->SetReferences(i, v); }

    // Operations
    int AddReference(const QString& s, const QVariant& r) { return FListBox->AddReference(s, r); }
    void Clear();
    void ClearTop() { FListBox->ClearTop(); }
    void ForDataUse(const QStringList& s) { FListBox->ForDataUse(s); }
    void InitLongList(const QString& s) { FListBox->InitLongList(s); }
    void InsertSeparator() { FListBox->InsertSeparator(); }
    void Invalidate();
    void SetTextAutoComplete(const QString& TextToMatch);
    qint64 GetIEN(int i) const { return FListBox->GetIEN(i); }
    int SelectByIEN(qint64 AnIEN);
    int SelectByID(const QString& AnID);
    int SetExactByIEN(qint64 AnIEN, const QString& AnItem);
    int IndexOfReference(const QVariant& r) const { return FListBox->IndexOfReference(r); }
    void InsertReference(int i, const QString& s, const QVariant& r) {
        FListBox->InsertReference(i, s, r);
    }
    void SelectAll() { FEdit->selectAll(); }
    void SetBlackColorMode(bool Value) override;
    bool SupportsDynamicProperty(int PropertyID) const override {
        return PropertyID == DynaPropCaption;
    }
    QString GetDynamicProperty(int PropertyID) const override;

    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool value);
    QString ItemID() const { return FListBox->ItemID(); }
    qint64 ItemIEN() const { return FListBox->ItemIEN(); }
    int ItemIndex() const { return FListBox->ItemIndex(); }
    void SetItemIndex(int value);
    // The line edit reports -1 when nothing is selected, and the caret stands in for it. With
    // "cde" selected in "abcdef" this returns 2, even if the caret is at 5.
    int SelStart() const {
        return FEdit->selectionStart() < 0 ? FEdit->cursorPosition() : FEdit->selectionStart();
    }
    // Moving the caret drops any selection, so set the start first and the length after it.
    void SetSelStart(int value) { FEdit->setCursorPosition(value); }
    int SelLength() const { return int(FEdit->selectedText().size()); }
    // Starts from the current SelStart(), which is the beginning of an existing selection and
    // otherwise the caret.
    void SetSelLength(int value) { FEdit->setSelection(SelStart(), value); }
    QString SelText() const { return FEdit->selectedText(); }
    // Replaces the selected text; like typing, the change is searched.
    void SetSelText(const QString& value) { FEdit->insert(value); }
    QString Text() const { return FEdit->text(); }
    void SetText(const QString& value);
    // The display texts of the checked items joined by ", ", as OnCheckedText leaves it.
    QString CheckedText();
    int EditHeight() const;

    // Typing and selecting a row raise OnChange only without check boxes; with them, a toggled
    // check raises it in the simple style. OnClick comes before OnChange, and both find the edit
    // already updated.
    TNotifyEvent OnChange, OnClick, OnDblClick, OnDropDown, OnDropDownClose, OnKeyPause,
        OnMouseClick;
    // A handler that sets Key to 0 in OnKeyDown swallows the key. This does not work for Tab, nor
    // in OnKeyUp, where the changed value is not read back.
    TKeyEvent OnKeyDown, OnKeyUp;
    // Called for single printable characters only. Setting Key to a null character drops it;
    // another character is typed in its place.
    TKeyPressEvent OnKeyPress;
    TNeedDataEvent OnNeedData;
    TSynonymEvent OnSynonymCheck;
    TCheckedTextEvent OnCheckedText;

    // From the edit
    void EditKeyPress(QKeyEvent* event);
    // Ends the key-down state that holds back a long list's search, and starts the pause after
    // which that search runs.
    void EditKeyRelease(QKeyEvent* event);
    // Only announces Tab or Backtab to the owner; the line edit goes on to handle the key whatever
    // the handler does.
    void TabKeyDown(QKeyEvent* event);
    void EditExit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IKXListHost
    void ListSelected() override;
    void ListCheckChanged(int index) override;
    void ListMouseUp(bool onItem, bool checkClicked) override;
    void ListDblClick() override;
    void ListMouseMoved() override;
    bool ListDroppedDown() const override { return FDroppedDown; }

    void EditTextEdited();
    void DoSearch();
    void KeyPauseFired();
    void SetEditQuiet(const QString& text);
    // Ends an open check-box drop-down: Enter passes true for keep, Escape passes false.
    void CloseChecks(bool keep);
    void LayoutParts();
    void UpdateEditColor();
    void RestoreHints();

    TKXComboPanelEdit* FPanelEdit;
    // Calls this object from its key and focus events, so it must be detached before the combo box
    // is gone.
    TKXComboEdit* FEdit;
    TKXListBox* FListBox;
    TKXDropButton* FDropBtn = nullptr;
    // The panel is built without a parent widget, so no Qt parent would delete it; this pointer is
    // what frees it.
    std::unique_ptr<TKXDropPanel> FDropPanel;
    // Stopped by each key press and started again by a release, so it runs out only once the user
    // stops typing.
    QTimer FKeyTimer;
    TKXComboStyle FStyle = kxcsSimple;
    // FLastFound is the text that last led to an item: the typed part after a search, the whole
    // shown text after a choice in the list. In list-only mode DoSearch returns to it when new
    // input matches nothing.
    QString FLastInput, FLastFound, FSavedChecked, FRpcCall;
    QColor FCheckBoxEditColor, FColor;
    int FDropDownCount = 8, FCharsNeedMatch = 1;
    bool FListItemsOnly = false, FAutoSelect = true, FUniqueAutoComplete = false,
         FTemplateField = false;
    // FChangePending runs from a text change to the start of DoSearch, and the delayed callers
    // test it to avoid a needless search. FHintsSaved limits the hint change to the first mouse
    // move over an open list.
    bool FChangePending = false, FKeyIsDown = false, FDroppedDown = false, FHintsSaved = false;
    bool FOpenedByButton = false;
};
