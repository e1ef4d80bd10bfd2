#pragma once
// The parts of a TKXComboBox around its text: TKXComboEdit, the line edit that hands every key
// to the combo box first, and TKXComboPanelEdit, the raised frame that holds the edit in
// check-box mode and draws a focus rectangle while the edit has the focus (the edit is then
// read-only, which also hides its caret). GUI thread only; both are owned by their combo box.

#include <QFrame>
#include <QLineEdit>
class TKXComboBox;

class TKXComboEdit : public QLineEdit {
    Q_OBJECT
public:
    TKXComboEdit(TKXComboBox* combo, QWidget* parent);
    // The line edit's own handling of a key, after the combo box had its say.
    void BaseKeyPress(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }
    // The combo box is going away; keys and focus changes from now on are the edit's own.
    void Detach() { FCombo = nullptr; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TKXComboBox* FCombo;
};

class TKXComboPanelEdit : public QFrame {
    Q_OBJECT
public:
    explicit TKXComboPanelEdit(QWidget* parent);
    void SetFramed(bool framed);
    bool Framed() const { return FFramed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FFramed = false;
};
