/*
 * Builds a modal-style form around one plain-text memo and converts between its text and a list of
 * lines. SetLines and Lines join and split at the same line feed, so a list normally comes back as
 * it went in. OK and Cancel merely close the dialog with a result: the text stays in the memo
 * either way, and restoring it after Cancel is left to the caller.
 */
#include "bridgecommentdlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBridgeCommentDlg::TBridgeCommentDlg(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("BridgeCommentDlg"));
    setWindowTitle(QStringLiteral("Bridging Comments"));
    auto* label = new QLabel(QStringLiteral("&Enter Comments:"), this);
    memBridgeComments = new QPlainTextEdit(this);
    memBridgeComments->setObjectName(QStringLiteral("memBridgeComments"));
    // Fixed pitch, as the comments are laid out in columns for the note.
    QFont font(QStringLiteral("Courier New"));
    // Lets Qt pick another typewriter face where Courier New is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    memBridgeComments->setFont(font);
    memBridgeComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memBridgeComments->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Enter starts a new line; Tab leaves for the buttons.
    memBridgeComments->setTabChangesFocus(true);
    label->setBuddy(memBridgeComments);
    // Room for 60 characters by 10 lines, measured in the memo's font, so setFont has to come
    // first.
    const int columns = memBridgeComments->fontMetrics().horizontalAdvance(QString(60, u'M'));
    memBridgeComments->setMinimumSize(columns, memBridgeComments->fontMetrics().lineSpacing() * 10);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addWidget(memBridgeComments, 1);
    v->addWidget(buttons);
}

// The empty case is separate because splitting an empty string would give one empty line. A
// trailing line feed does count: "a" and a line feed give two lines, the second empty.
QStringList TBridgeCommentDlg::Lines() const {
    const QString text = memBridgeComments->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// A list holding a single empty line becomes an empty memo, which Lines reports as no lines.
void TBridgeCommentDlg::SetLines(const QStringList& lines) {
    memBridgeComments->setPlainText(lines.join(u'\n'));
}

void TBridgeCommentDlg::Clear() {
    memBridgeComments->clear();
}
