// TKXComboBox: typing and completion, keys, the key-pause timer and what the list reports.
#include "kxcombobox.h"

#include <QKeyEvent>

namespace {
bool IsNavigationKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
           key == Qt::Key_Down;
}
// Return is the main keyboard's key and Enter the numeric keypad's; Qt reports them as different
// keys.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

// With the caret at 0, DoSearch returns early for a non-empty text outside list-only mode, so the
// text stays as given, with no completion and no OnChange.
void TKXComboBox::SetText(const QString& value) {
    SetEditQuiet(value);
    FEdit->setCursorPosition(0);
    FChangePending = true;
    DoSearch();
}

// The caret goes to the end, so the whole text counts as typed and is completed at once, even for
// a long list: "Sm" can become "Smith" with "ith" selected.
void TKXComboBox::SetTextAutoComplete(const QString& TextToMatch) {
    SetEditQuiet(TextToMatch);
    FEdit->setCursorPosition(int(FEdit->text().size()));
    FChangePending = true;
    DoSearch();
}

// Input that arrives with no key down, such as a paste by mouse, is searched at once. When the
// search is put off, FChangePending stays set for KeyPauseFired, or for Enter, to pick up.
void TKXComboBox::EditTextEdited() {
    FChangePending = true;
    // A long list waits for the key to come up and the pause, so held keys do not flood the server.
    if (LongList() && FKeyIsDown) return;
    DoSearch();
}

// Only the text left of the caret counts as typed; whatever stands to the right is treated as an
// old completion and replaced. The caret must therefore be in place before this is called.
void TKXComboBox::DoSearch() {
    FChangePending = false;
    const QString text = FEdit->text();
    const int caret = FEdit->cursorPosition();
    if (!FListItemsOnly && !text.isEmpty() && caret == 0) return;
    const QString typed = text.left(caret);
    FLastInput = typed;
    int found = -1;
    // With FCharsNeedMatch at 3, "Sm" is not searched while nothing is selected. With an item
    // selected the search runs at any length, because the selection could otherwise stay on an
    // item the text no longer matches.
    if (typed.size() >= FCharsNeedMatch || FListBox->ItemIndex() >= 0)
        found = FListBox->FindAndSelect(typed);
    // The result replaces found, so a negative answer sends the text down the not-found path and
    // leaves it uncompleted.
    if (FUniqueAutoComplete && found >= 0) found = FListBox->VerifyUnique(found, typed);
    if (FListItemsOnly && found < 0 && !typed.isEmpty()) {
        // Only list items: the last text that found an item comes back.
        found = FListBox->FindAndSelect(FLastFound);
        const QString shown =
            found >= 0 ? (CheckBoxes() ? CheckedText() : FListBox->DisplayText(found)) : QString();
        SetEditQuiet(shown);
        const int keep = int(std::min(FLastFound.size(), shown.size()));
        FEdit->setCursorPosition(int(shown.size()));
        FEdit->cursorBackward(true, int(shown.size()) - keep);
        return;
    }
    if (found < 0) {
        SetEditQuiet(CheckBoxes() ? CheckedText() : typed);
        FEdit->setCursorPosition(int(FEdit->text().size()));
    } else {
        const QString shown = CheckBoxes() ? CheckedText() : FListBox->DisplayText(found);
        // Keeps the typed part and not the full item, so a later fallback restores the completion
        // with the caret at the same place.
        FLastFound = typed;
        SetEditQuiet(shown);
        // For "sm" and "Smith", keep is 2 and the three characters "ith" are selected backwards,
        // which leaves the caret at 2, where the next search expects it. The minimum prevents a
        // negative count when the shown text is shorter than the typed one, as a checked text can
        // be.
        const int keep = int(std::min(typed.size(), shown.size()));
        FEdit->setCursorPosition(int(shown.size()));
        FEdit->cursorBackward(true, int(shown.size()) - keep);
    }
    if (!CheckBoxes() && OnChange) OnChange(this);
}

void TKXComboBox::TabKeyDown(QKeyEvent* event) {
    FKeyTimer.stop();
    if (OnKeyDown) {
        int key = event->key();
        OnKeyDown(this, key, event->modifiers());
    }
    FKeyIsDown = true;
}

// The order matters: a waiting search first, then the owner's handler, then list navigation, and
// the line edit last. A key that is fully handled returns before BaseKeyPress, so the edit never
// sees it.
void TKXComboBox::EditKeyPress(QKeyEvent* event) {
    int key = event->key();
    // Enter selects the focused row, so a search still waiting for the pause has to run first or
    // the row would belong to older text.
    if (IsEnter(key) && LongList() && FChangePending) DoSearch();
    FKeyTimer.stop();
    if (OnKeyDown) {
        OnKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const bool nav = IsNavigationKey(key);
    if (nav) {
        if (FStyle == kxcsDropDown && !FDroppedDown) SetDroppedDown(true);
        if (FListBox->ItemIndex() < 0) {
            FListBox->SetFocusIndex(-1);
            if (FUniqueAutoComplete) {
                const QString typed = FEdit->text().left(FEdit->cursorPosition());
                // Puts the selection one row before the first match so that a step down lands on
                // it: a match at row 5 selects row 4. A match at row 0 has no row before it and
                // keeps the focus index of -1 set above.
                const int first = FListBox->ListModel()->FindPrefix(typed);
                if (first > 0) {
                    FListBox->SetItemIndex(first - 1);
                    FListBox->SetFocusIndex(first - 1);
                }
            }
        }
        FListBox->NavigationKey(key);
    }
    // Taken before the list acts on the key. In an open check-box list, Enter confirms the checks
    // through CloseChecks and must not also select the focused row.
    const bool checkDrop = FStyle == kxcsDropDown && CheckBoxes() && FDroppedDown;
    if (nav || (IsEnter(key) && !checkDrop)) FListBox->SelectFocused();
    if (key == Qt::Key_Backspace) {
        // In check-box mode the text only mirrors the checks, so Backspace rewrites it and deletes
        // nothing.
        if (CheckBoxes()) {
            SetEditQuiet(CheckedText());
            FKeyIsDown = true;
            event->accept();
            return;
        }
        const int caret = FEdit->cursorPosition();
        if (FEdit->hasSelectedText() && FEdit->selectionStart() < caret) {
            // A selection made leftwards: the caret is at its end, nothing follows to remove.
        } else {
            // Removes the completed tail so that Backspace takes a typed character. In "Smith"
            // with "ith" selected, the text becomes "Sm" and the edit then deletes the "m";
            // otherwise only "ith" would go and the next search would bring it back.
            const QString head = FEdit->text().left(caret);
            if (head != FEdit->text()) {
                SetEditQuiet(head);
                FEdit->setCursorPosition(caret);
            }
        }
    }
    FKeyIsDown = true;
    if (key == Qt::Key_F4 && FStyle == kxcsDropDown) {
        SetDroppedDown(!FDroppedDown);
        event->accept();
        return;
    }
    // Space toggles the selected item and is accepted even when none is selected, so no blank gets
    // into the text.
    if (key == Qt::Key_Space && CheckBoxes()) {
        if (FListBox->ItemIndex() >= 0) FListBox->ToggleCheck(FListBox->ItemIndex());
        event->accept();
        return;
    }
    if (IsEnter(key) || key == Qt::Key_Escape) {
        if (checkDrop)
            CloseChecks(IsEnter(key));
        else if (FDroppedDown)
            SetDroppedDown(false);
        else {
            event->ignore(); // the form's default or cancel button takes it
            return;
        }
        event->accept();
        return;
    }
    if (nav) {
        event->accept();
        return;
    }
    const QString typedChar = event->text();
    if (OnKeyPress && typedChar.size() == 1 && typedChar[0].isPrint()) {
        QChar ch = typedChar[0];
        OnKeyPress(this, ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
        if (ch != typedChar[0]) {
            // A key event's text cannot be changed, so a new event carries the replacement. It can
            // live on the stack because BaseKeyPress finishes with it before returning.
            QKeyEvent changed(QEvent::KeyPress, key, event->modifiers(), QString(ch));
            FEdit->BaseKeyPress(&changed);
            return;
        }
    }
    FEdit->BaseKeyPress(event);
}

void TKXComboBox::EditKeyRelease(QKeyEvent* event) {
    FKeyIsDown = false;
    if (OnKeyUp) {
        int key = event->key();
        OnKeyUp(this, key, event->modifiers());
    }
    if (LongList() || OnKeyPause) FKeyTimer.start();
}

// The timer is stopped so that one pause fires once. The search comes before OnKeyPause, so the
// owner's handler sees the completed text.
void TKXComboBox::KeyPauseFired() {
    FKeyTimer.stop();
    if (FChangePending && LongList()) DoSearch();
    if (OnKeyPause) OnKeyPause(this);
}

void TKXComboBox::EditExit() {
    SetDroppedDown(false);
    // A running timer means the focus left during the pause after a key, so the waiting search
    // runs now instead of after the user has moved on.
    if (FKeyTimer.isActive()) {
        FKeyTimer.stop();
        if (FChangePending && LongList()) DoSearch();
    }
}

// ---- what the list reports

void TKXComboBox::ListSelected() {
    const int i = FListBox->ItemIndex();
    if (i < 0) return;
    FListBox->SetFocusIndex(i);
    const QString text = CheckBoxes() ? CheckedText() : FListBox->DisplayText(i);
    SetEditQuiet(text);
    FLastFound = text;
    // The whole text is selected so that the next typed character starts a new entry.
    if (!CheckBoxes()) FEdit->selectAll();
    if (!FEdit->hasFocus() && isVisible()) FEdit->setFocus(Qt::OtherFocusReason);
    if (OnClick) OnClick(this);
    if (!CheckBoxes() && OnChange) OnChange(this);
}

void TKXComboBox::ListCheckChanged(int) {
    SetEditQuiet(CheckedText());
    // In the drop-down style the open list is still to be ended by Enter or Escape, so single
    // toggles are not announced from here.
    if (FStyle == kxcsSimple && OnChange) OnChange(this);
}

void TKXComboBox::ListMouseUp(bool, bool checkClicked) {
    if (OnMouseClick) OnMouseClick(this);
    // A click on a check box leaves the list open so that several can be set in a row; other
    // clicks close it. OnMouseClick has run by then, with the list still open.
    if (FDroppedDown && !(CheckBoxes() && checkClicked)) SetDroppedDown(false);
}

void TKXComboBox::ListDblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TKXComboBox::ListMouseMoved() {
    if (!FDroppedDown || FHintsSaved) return;
    FHintsSaved = true;
    FListBox->SetHintProperties(false, window());
}
