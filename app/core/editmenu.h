#pragma once
// The enabling rules of the Edit menu, from what the window knows about the control that had
// the focus when the menu opened. With no edit control all four items are disabled.

struct TEditControlState {
    bool IsEditControl = false; // an edit, memo or rich edit
    bool CanUndo = false;
    bool HasSelection = false;
    bool ReadOnly = false;
    bool ClipboardHasText = false;
};

struct TEditMenuState {
    bool Undo = false, Cut = false, Copy = false, Paste = false;
};

inline TEditMenuState EditMenuState(const TEditControlState& c) {
    if (!c.IsEditControl) return {};
    return {c.CanUndo, c.HasSelection, c.HasSelection, !c.ReadOnly && c.ClipboardHasText};
}
