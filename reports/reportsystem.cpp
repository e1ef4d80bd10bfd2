/*
 * Carries a report from the choice of output to the page count. Run asks ChooseOutput unless that
 * is switched off and then takes one of three routes, each of which sets up a device, opens a
 * status window and lets a TReportRenderer draw. A cancelled choice or printer set-up returns 0
 * before anything is rendered. Dialogs go through RunDialog, so neither function member may be
 * empty when its step is reached.
 */
#include "reportsystem.h"

#include "frmreportsetup.h"
#include "reportrenderer.h"
#include "reportstatus.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

TReportSystem::TReportSystem() {
    // RunDialog is looked up on the system at call time, so replacing it also reaches this default
    // options dialog.
    ChooseOutput = [](const TReportSystem& system) -> std::optional<TReportOutput> {
        TfrmReportSetup dialog(system);
        if (system.RunDialog(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.Output();
    };
    RunDialog = [](QDialog& dialog) { return dialog.exec(); };
}

QString TReportSystem::StatusText(bool printing, int page) const {
    return QString(printing ? StatusPrinting : StatusFormat)
        .replace(QStringLiteral("%p"), QString::number(page));
}

int TReportSystem::Run(const TReportTemplate& file, const TReport& report,
                       const TReportParams& params) {
    TReportOutput output{DefaultDestination, QString()};
    if (AllowPreviewOrPrinter) {
        const std::optional<TReportOutput> chosen = ChooseOutput(*this);
        if (!chosen) return 0;
        output = *chosen;
    }
    switch (output.Destination) {
    case TReportDestination::Preview:
        return Preview(file, report, params);
    case TReportDestination::PdfFile:
        return WritePdf(file, report, params, output.PdfPath);
    case TReportDestination::Printer:
        break;
    }
    return Print(file, report, params);
}

int TReportSystem::WritePdf(const TReportTemplate& file, const TReport& report,
                            const TReportParams& params, const QString& path) {
    // Written aside and put in place only when whole: a report that fails leaves the file that
    // was there before.
    QSaveFile out(path);
    // Used twice: a file that opens may still fail at commit(), for example on a full disk.
    const auto unwritable = [&] {
        return EReportError(file.File, 0,
                            QStringLiteral("the PDF file \"") + path +
                                QStringLiteral("\" cannot be written"));
    };
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly)) throw unwritable();
    int pages = 0;
    {
        // The block ends the writer's life before commit(), so nothing can still write to the file
        // when it is put in place.
        QPdfWriter writer(&out);
        writer.setTitle(JobTitle);
        writer.setCreator(QStringLiteral("Pellinor"));
        writer.setResolution(300);
        TReportStatus status(TitleStatus, StatusFormat);
        pages = TReportRenderer(file, report, params).Render(writer, [&](int page) {
            status.Page(page);
        });
    }
    if (!out.commit()) throw unwritable();
    return pages;
}

int TReportSystem::Print(const TReportTemplate& file, const TReport& report,
                         const TReportParams& params) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(JobTitle);
    // Set here so the dialog opens with the report's paper and margins; Render applies the same
    // layout again before drawing.
    printer.setPageLayout(report.Layout());
    if (AllowPrinterSetup) {
        QPrintDialog setup(&printer);
        if (RunDialog(setup) != QDialog::Accepted) return 0;
    }
    TReportStatus status(TitleStatus, StatusPrinting);
    return TReportRenderer(file, report, params).Render(printer, [&](int page) {
        status.Page(page);
    });
}

int TReportSystem::Preview(const TReportTemplate& file, const TReport& report,
                           const TReportParams& params) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(JobTitle);
    printer.setPageLayout(report.Layout());
    QPrintPreviewDialog preview(&printer);
    preview.setObjectName(QStringLiteral("frmReportPreview"));
    preview.setWindowTitle(TitlePreview);
    preview.setWindowModality(PreviewModal ? Qt::ApplicationModal : Qt::NonModal);
    // The preview may ask for painting more than once; the count is that of the last complete run.
    int pages = 0;
    std::optional<EReportError> failure;
    // The preview draws on its own printer, and on the real one when the user prints from it;
    // an error must not unwind through the dialog's event loop.
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
            // After a failure further paint requests do nothing while the dialog is on its way to
            // closing.
            if (failure) return;
            TReportStatus status(TitleStatus, StatusFormat);
            try {
                pages = TReportRenderer(file, report, params).Render(*target, [&](int page) {
                    status.Page(page);
                });
            } catch (const EReportError& e) {
                failure = e;
                // Queued, so the dialog closes from its event loop after this handler has
                // returned; the error itself is raised once RunDialog is back.
                QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
            }
        });
    if (!PreviewPrints) {
        // Without printing from the preview its print action is taken away.
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text().contains(QStringLiteral("Print"), Qt::CaseInsensitive))
                action->setVisible(false);
    }
    RunDialog(preview);
    if (failure) throw *failure;
    return pages;
}
