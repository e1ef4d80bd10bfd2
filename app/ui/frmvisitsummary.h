#pragma once
// TfrmVisitSummary, "Visit Summary": the read-only last look at a visit before it is filed, one
// row of label and value for each row of the TVisitSummary, the changed weekly dose in bold and
// in a colour that keeps its contrast in grayscale. "&File" (the default button) accepts,
// "&Back" (also Escape) rejects. Every value takes the focus in turn so the keyboard and a
// screen reader reach it. User-interface thread only.

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class TVisitSummary;

class TfrmVisitSummary : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVisitSummary(const TVisitSummary& summary, QWidget* parent = nullptr);

    // The label and the value of each row, in the summary's order.
    QList<QLabel*> lblRows, lblValues;
    QPushButton* btnFile = nullptr;
    QPushButton* btnBack = nullptr;
};

// Shows the summary modally; true when the user chose "&File". The completion's ConfirmFiling.
bool ShowVisitSummary(const TVisitSummary& summary, QWidget* parent);
