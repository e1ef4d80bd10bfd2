/*
 * Builds the group's widgets once in the constructor; the other methods then fill, read, show or
 * hide them. ShowNote takes title, label and text from one TNoteText, and Text and Lines read the
 * same memo back. Button presses and Enter in the signature edit go out as signals and change
 * nothing here, so the receiver fetches SignatureCode and calls ClearSignature itself.
 */
#include "noteeditor.h"

#include "dischargereasons.h"
#include "memolines.h"
#include "named.h"
#include "notetext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

// Every widget is created under this group, which frees them with itself. No tab order is set, so
// Tab follows the order of creation: edtSigDC has to stay the next focusable widget after
// memDCnote.
TfraNoteEditor::TfraNoteEditor(QWidget* parent)
    : QGroupBox(parent) {
    setObjectName(QStringLiteral("gbxDC"));
    lblNBox = Named<QLabel>("lblNBox", this);
    memDCnote = Named<QPlainTextEdit>("memDCnote", this);
    // The dosing table lines up in columns only in a fixed-pitch font.
    QFont font(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint steers font matching to another typewriter
    // face.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    memDCnote->setFont(font);
    memDCnote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap at the editor's width; the lines sent are the paragraphs typed.
    memDCnote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves for the signature; a note's lines have no tabs to type.
    memDCnote->setTabChangesFocus(true);
    // Measured after setFont, so the eight lines are lines of the fixed-pitch font.
    memDCnote->setMinimumHeight(memDCnote->fontMetrics().lineSpacing() * 8);
    lblNBox->setBuddy(memDCnote);
    lblSig = Named<QLabel>("lblSig", QStringLiteral("Sign:"), this);
    edtSigDC = Named<QLineEdit>("edtSigDC", this);
    edtSigDC->setEchoMode(QLineEdit::Password);
    edtSigDC->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    edtSigDC->setFixedWidth(edtSigDC->fontMetrics().averageCharWidth() * 22);
    lblSig->setBuddy(edtSigDC);
    btnDCsign = Named<QPushButton>("btnDCsign", SubmitCaption, this);
    btnDC = Named<QPushButton>("btnDC", CancelCaption, this);
    pnlDCTop = new TfraDischargeReasons(this);
    btnDCGClose = Named<QToolButton>("btnDCGClose", this);
    btnDCGClose->setText(QStringLiteral("X"));
    btnDCGClose->setAccessibleName(QStringLiteral("Close the discharge note"));
    // Hidden widgets take no room in a layout, so the top row collapses for notes without reasons.
    pnlDCTop->hide();
    btnDCGClose->hide();

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(pnlDCTop, 1);
    top->addWidget(btnDCGClose, 0, Qt::AlignTop);
    v->addLayout(top);
    v->addWidget(lblNBox);
    v->addWidget(memDCnote, 1);
    auto* h = new QHBoxLayout();
    h->addWidget(lblSig);
    h->addWidget(edtSigDC);
    h->addStretch(1);
    h->addWidget(btnDCsign);
    h->addWidget(btnDC);
    v->addLayout(h);

    connect(btnDCsign, &QPushButton::clicked, this, &TfraNoteEditor::SignPressed);
    connect(btnDC, &QPushButton::clicked, this, &TfraNoteEditor::CancelPressed);
    connect(btnDCGClose, &QToolButton::clicked, this, &TfraNoteEditor::ClosePressed);
    connect(edtSigDC, &QLineEdit::returnPressed, this, &TfraNoteEditor::SignatureEntered);
}

void TfraNoteEditor::ShowNote(const TNoteText& note, bool caretAtStart) {
    setTitle(note.GroupCaption);
    lblNBox->setText(note.Caption);
    memDCnote->setPlainText(note.Text());
    // Moving the caret also scrolls it into view: End brings up the last lines of a long note.
    memDCnote->moveCursor(caretAtStart ? QTextCursor::Start : QTextCursor::End);
}

QString TfraNoteEditor::Text() const {
    return memDCnote->toPlainText();
}

QStringList TfraNoteEditor::Lines() const {
    return MemoLines(*memDCnote);
}

void TfraNoteEditor::Clear() {
    memDCnote->clear();
}

// Hiding keeps the text: Text and Lines still return it.
void TfraNoteEditor::ShowEditor(bool shown) {
    lblNBox->setVisible(shown);
    memDCnote->setVisible(shown);
}

// Hiding does not empty the edit; a typed code stays until ClearSignature.
void TfraNoteEditor::ShowSignature(bool shown) {
    lblSig->setVisible(shown);
    edtSigDC->setVisible(shown);
}

QString TfraNoteEditor::SignatureCode() const {
    return edtSigDC->text();
}

void TfraNoteEditor::ClearSignature() {
    edtSigDC->clear();
}
