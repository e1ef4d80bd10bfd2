/*
 * Builds the destination dialog and turns its state into a TReportOutput. The constructor checks
 * the default button, connects the signals and calls UpdateWidgets; after that each toggle or edit
 * of the file name calls it again. No choice is stored apart from the widgets, so Output must be
 * read while the dialog still exists.
 */
#include "frmreportsetup.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Creates a widget and names it, so that it can be found by object name. Ownership comes from the
// parent passed among the arguments, not from the returned pointer.
template <typename T, typename... A> T* Make(const char* name, A&&... args) {
    T* object = new T(std::forward<A>(args)...);
    object->setObjectName(QLatin1String(name));
    return object;
}
} // namespace

TfrmReportSetup::TfrmReportSetup(const TReportSystem& system, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmReportSetup"));
    setWindowTitle(system.TitleSetup);
    auto* box = new QGroupBox(QStringLiteral("Report Destination"), this);
    // The three buttons share one parent, which is what makes Qt uncheck the others when one is
    // checked.
    rbPrinter = Make<QRadioButton>("rbPrinter", QStringLiteral("&Printer"), box);
    rbPreview = Make<QRadioButton>("rbPreview", QStringLiteral("Pre&view"), box);
    rbPdf = Make<QRadioButton>("rbPdf", QStringLiteral("P&DF file"), box);
    edtPdfFile = Make<QLineEdit>("edtPdfFile", box);
    btnBrowse = Make<QPushButton>("btnBrowse", QStringLiteral("&Browse..."), box);
    auto* pdfRow = new QHBoxLayout;
    pdfRow->addWidget(edtPdfFile, 1);
    pdfRow->addWidget(btnBrowse);
    auto* v = new QVBoxLayout(box);
    v->addWidget(rbPrinter);
    v->addWidget(rbPreview);
    v->addWidget(rbPdf);
    v->addLayout(pdfRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);

    switch (system.DefaultDestination) {
    case TReportDestination::Preview:
        rbPreview->setChecked(true);
        break;
    case TReportDestination::PdfFile:
        rbPdf->setChecked(true);
        break;
    case TReportDestination::Printer:
        rbPrinter->setChecked(true);
        break;
    }
    // With the flag off, the printer button is the only one of the three left enabled.
    rbPreview->setEnabled(system.AllowPreviewOrPrinter);
    rbPdf->setEnabled(system.AllowPreviewOrPrinter);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One change of choice fires twice, for the button going off and the one going on. That does
    // no harm, because UpdateWidgets derives everything from the current state.
    for (QRadioButton* rb : {rbPrinter, rbPreview, rbPdf})
        connect(rb, &QRadioButton::toggled, this, [this] { UpdateWidgets(); });
    connect(edtPdfFile, &QLineEdit::textChanged, this, [this] { UpdateWidgets(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("PDF file"), QDir::homePath(), QStringLiteral("PDF (*.pdf)"));
        // Cancelling the file dialog gives an empty path, and the name already typed is then kept.
        // Setting a new one raises textChanged, which updates "OK".
        if (!path.isEmpty()) edtPdfFile->setText(path);
    });
    // The default was checked before the signals were connected, so the first update has to be
    // called directly.
    UpdateWidgets();
}

TReportOutput TfrmReportSetup::Output() const {
    if (rbPreview->isChecked()) return {TReportDestination::Preview, QString()};
    if (rbPdf->isChecked()) return {TReportDestination::PdfFile, edtPdfFile->text().trimmed()};
    // The printer is also the answer when no button is checked.
    return {TReportDestination::Printer, QString()};
}

void TfrmReportSetup::UpdateWidgets() {
    const bool pdf = rbPdf->isChecked();
    edtPdfFile->setEnabled(pdf);
    btnBrowse->setEnabled(pdf);
    // The name is trimmed here just as in Output, so a name of blanks keeps "OK" disabled instead
    // of being accepted and returned empty.
    btnOK->setEnabled(!pdf || !edtPdfFile->text().trimmed().isEmpty());
}
