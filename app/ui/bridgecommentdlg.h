#pragma once
// TBridgeCommentDlg ("Bridging Comments"): the memo in which the comments on low-molecular-weight
// heparin bridging are written. Its memo is what the record write-back sends; the Pt Preferences
// page opens it and keeps the last accepted copy. Created once with the main window.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TBridgeCommentDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBridgeCommentDlg(QWidget* parent = nullptr);

    // The memo's lines; an empty memo has none.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    void Clear();

    QPlainTextEdit* memBridgeComments = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
