#pragma once
// TfraNoteEditor: the note editor group `gbxDC` of the Exit page. The note's text in a
// fixed-pitch memo under its label, the electronic signature code ("Sign:", shown as "*"), and
// the two buttons whose captions tell the state: `btnDCsign` "&Sign Note" or "&Submit Note",
// `btnDC` "&View/Edit" or "&Cancel"; for the discharge note also its reasons and the group's "X".
// The group only shows; the note actions decide.
//
// The signature code lives in `edtSigDC` alone until the note is signed, and is emptied then.
// User-interface thread only.

#include <QGroupBox>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfraDischargeReasons;
struct TNoteText;

class TfraNoteEditor : public QGroupBox {
    Q_OBJECT
public:
    explicit TfraNoteEditor(QWidget* parent = nullptr);

    // The program's text: caption, label and lines (the caret at the start when `caretAtStart`).
    void ShowNote(const TNoteText& note, bool caretAtStart);
    QString Text() const;
    QStringList Lines() const;
    void Clear();
    void ShowSignature(bool shown);
    QString SignatureCode() const;
    void ClearSignature();

    inline static const QString SignCaption = QStringLiteral("&Sign Note");
    inline static const QString SubmitCaption = QStringLiteral("&Submit Note");
    inline static const QString ViewEditCaption = QStringLiteral("&View/Edit");
    inline static const QString CancelCaption = QStringLiteral("&Cancel");

    QLabel* lblNBox = nullptr;
    QPlainTextEdit* memDCnote = nullptr;
    QLabel* lblSig = nullptr;
    QLineEdit* edtSigDC = nullptr;
    QPushButton* btnDCsign = nullptr;
    QPushButton* btnDC = nullptr;
    // The discharge note's reasons and the group's "X"; hidden for the other notes.
    TfraDischargeReasons* pnlDCTop = nullptr;
    QToolButton* btnDCGClose = nullptr;
    // The editor with its label, hidden while the discharge reasons are chosen.
    void ShowEditor(bool shown);

signals:
    void SignPressed();
    void CancelPressed();
    void ClosePressed();
    // Enter in the signature edit.
    void SignatureEntered();
};
