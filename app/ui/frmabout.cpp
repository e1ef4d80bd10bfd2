/*
 * Collects the program's version values, link date and checksum into one set of texts and lays
 * them out in a fixed-size dialog. The values are gathered before any widget is built, and the
 * labels and text boxes are then filled from that copy. The size is worked out last, once the
 * layout knows its contents, and the dialog is centred by that size. ShowAbout builds a new dialog
 * for each call, clears the selections and runs it.
 */
#include "frmabout.h"

#include "abouttexts.h"
#include "kxfn.h"
#include "logowidget.h"
#include "modalrunner.h"
#include "versioninfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The object name lets the label be found from outside. Selecting by mouse allows a value to be
// copied, for instance into a problem report.
QLabel* ValueLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Read-only and exactly `lines` text lines high: the line spacing is multiplied out, then the
// frame and the document margin are added for top and bottom, with 4 pixels to spare.
QPlainTextEdit* TextBox(const QString& name, const QString& text, int lines, QWidget* parent) {
    auto* box = new QPlainTextEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 2 * box->frameWidth() +
                        int(2 * box->document()->documentMargin()) + 4);
    return box;
}

} // namespace

QString CompiledText(const QDateTime& buildTime) {
    return QStringLiteral("Compiled ") +
           buildTime.toLocalTime().date().toString(QStringLiteral("MM/dd/yyyy"));
}

// Padded with zeros to eight digits, so 0x1A2B reads "CRC: 00001A2B". Upper case is applied to the
// digits alone, not the prefix.
QString CrcText(quint32 crc) {
    return QStringLiteral("CRC: ") + QStringLiteral("%1").arg(crc, 8, 16, QChar(u'0')).toUpper();
}

// The version values and the CRC come from the file at programPath, but LinkDateTime takes no
// path. The texts therefore belong together when the path is that of the running program, as the
// dialog passes it.
TAboutValues TAboutValues::ForProgram(const QString& programPath) {
    const auto value = [&programPath](const char16_t* key) {
        return VersionValue(programPath, QString::fromUtf16(key));
    };
    TAboutValues v;
    v.CompanyLine = QStringLiteral("Developed by the ") + value(u"CompanyName");
    v.FileVersion = value(u"FileVersion");
    v.InternalName = value(u"InternalName");
    v.LegalCopyright = value(u"LegalCopyright");
    v.OriginalFilename = value(u"OriginalFilename");
    v.ProductName = value(u"ProductName");
    v.Comments = value(u"Comments");
    v.CompiledLine = CompiledText(LinkDateTime());
    v.CrcLine = CrcText(FileCrc32(programPath));
    return v;
}

TfrmAboutPLN::TfrmAboutPLN(QWidget* parent)
    : QDialog(parent)
    , FValues(TAboutValues::ForProgram(QCoreApplication::applicationFilePath())) {
    setObjectName(QStringLiteral("frmAboutPLN"));
    setWindowTitle(QStringLiteral("About Pellinor"));
    // CustomizeWindowHint switches off the default title bar buttons, so the title and the close
    // button are asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    imgLogo = new TLogoWidget(88, this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    lblProductName = ValueLabel(QStringLiteral("lblProductName"), FValues.ProductName, this);
    // A copy of the label's font, enlarged in proportion: 10 points become 16. It follows the
    // user's font size instead of fixing one.
    QFont big = lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblProductName->setFont(big);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblCompanyName = ValueLabel(QStringLiteral("lblCompanyName"), FValues.CompanyLine, this);
    lblCompanyName->setAlignment(Qt::AlignCenter);

    lblFileVersion = ValueLabel(QStringLiteral("lblFileVersion"), FValues.FileVersion, this);
    lblInternalName = ValueLabel(QStringLiteral("lblInternalName"), FValues.InternalName, this);
    lblOriginalFilename =
        ValueLabel(QStringLiteral("lblOriginalFilename"), FValues.OriginalFilename, this);
    lblComments = ValueLabel(QStringLiteral("lblComments"), FValues.Comments, this);
    lblComments->setWordWrap(true);
    lblCompiled = ValueLabel(QStringLiteral("lblCompiled"), FValues.CompiledLine, this);
    lblCRC = ValueLabel(QStringLiteral("lblCRC"), FValues.CrcLine, this);
    auto* details = new QFormLayout;
    details->setLabelAlignment(Qt::AlignRight);
    // Lets the value column use the full width, which the word-wrapped comments need.
    details->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    details->addRow(QStringLiteral("Version:"), lblFileVersion);
    details->addRow(QStringLiteral("Internal name:"), lblInternalName);
    details->addRow(QStringLiteral("File name:"), lblOriginalFilename);
    details->addRow(QStringLiteral("Comments:"), lblComments);

    memLegalCopyright =
        TextBox(QStringLiteral("memLegalCopyright"), FValues.LegalCopyright, 2, this);
    memLegalCopyright->setAccessibleName(QStringLiteral("Copyright"));
    memAccessibility =
        TextBox(QStringLiteral("memAccessibility"), AboutTexts::AccessibilityStatement, 4, this);
    // TextBox fixed both the minimum and the maximum height. Raising the maximum alone keeps four
    // lines as the least and lets the layout's stretch enlarge the box.
    memAccessibility->setMaximumHeight(QWIDGETSIZE_MAX); // takes the room left
    memAccessibility->setAccessibleName(QStringLiteral("Accessibility statement"));

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* stamp = new QHBoxLayout;
    stamp->addWidget(lblCompiled);
    stamp->addStretch(1);
    stamp->addWidget(lblCRC);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(imgLogo, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(lblProductName);
    layout->addWidget(lblCompanyName);
    layout->addSpacing(8);
    layout->addLayout(details);
    layout->addLayout(stamp);
    layout->addSpacing(4);
    layout->addWidget(memLegalCopyright);
    layout->addWidget(memAccessibility, 1);
    layout->addWidget(buttons);

    // 337 by 493 is the least size; a larger font or longer texts make the dialog grow past it, as
    // it cannot be resized by hand afterwards.
    QSize size = QSize(ClientWidth, ClientHeight).expandedTo(minimumSizeHint());
    // Wrapped texts need more lines in a larger font: as tall as the layout is at that width.
    if (layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    // A dialog border: the box keeps this size.
    setFixedSize(size);
    // Relies on the size set just above. With 1920 by 1040 available from the origin and a box of
    // 337 by 493, the centres are (959, 519) and (168, 246), so the box goes to (791, 273).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// textCursor returns a copy, so the change takes effect when the cursor is set back. Moving it to
// the start also shows each text from its first line.
void TfrmAboutPLN::ClearSelections() {
    for (QPlainTextEdit* box : {memLegalCopyright, memAccessibility}) {
        QTextCursor c = box->textCursor();
        c.clearSelection();
        c.movePosition(QTextCursor::Start);
        box->setTextCursor(c);
    }
}

// The dialog lives on the stack and is gone when this returns, before its parent could delete it.
void ShowAbout() {
    TfrmAboutPLN form(QApplication::activeWindow());
    form.ClearSelections();
    RunModal(form);
}
