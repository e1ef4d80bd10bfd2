#pragma once
// TUpDown: a pair of small arrow buttons coupled to a line edit (its "associate"). A step reads
// the edit's text as a whole number (the last position when it is not one), moves it by one
// within [Min, Max] and writes it back; the Up and Down keys in the edit step too. Free text
// stays possible in the edit, which is the point of it. User-interface thread only.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit);
    void SetRange(int min, int max);
    int Position() const { return FPosition; }
    // Sets the position (clamped) and shows it in the associate.
    void SetPosition(int position);
    void Step(int delta);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* FAssociate = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};
