#pragma once
// TReportSystem: how a report runs once its project executes it: the output the user chooses in
// "Output Options" (the printer by default, the preview, or a PDF file), the printer set-up, the
// modal "Report Preview" (which prints too), the "Report Status" window with its page texts, and
// the job title. Tests replace the two seams: ChooseOutput (the options dialog) and RunDialog
// (how the printer set-up and the preview run). Failures raise EReportError. User-interface
// thread only.

#include "reportfields.h"

#include <QString>
#include <functional>
#include <optional>

class QDialog;
struct TReport;
struct TReportTemplate;

enum class TReportDestination { Printer, Preview, PdfFile };

struct TReportOutput {
    TReportDestination Destination = TReportDestination::Printer;
    QString PdfPath; // for PdfFile
};

class TReportSystem {
public:
    TReportSystem();

    QString TitleSetup = QStringLiteral("Output Options");
    QString TitleStatus = QStringLiteral("Report Status");
    QString TitlePreview = QStringLiteral("Report Preview");
    QString StatusFormat = QStringLiteral("Generating page %p");
    QString StatusPrinting = QStringLiteral("Printing page %p");
    QString JobTitle = QStringLiteral("ReportPrinter Report");
    TReportDestination DefaultDestination = TReportDestination::Printer;
    bool AllowPreviewOrPrinter = true; // the user chooses the destination
    bool AllowPrinterSetup = true;
    bool PreviewPrints = true;
    bool PreviewModal = true;

    // Asks where the report goes; nullopt: the user cancelled. Default: the "Output Options"
    // dialog.
    std::function<std::optional<TReportOutput>(const TReportSystem&)> ChooseOutput;
    // Runs a modal dialog (printer set-up, preview) and returns its result. Default: exec().
    std::function<int(QDialog&)> RunDialog;

    // A status text for page `page`: "%p" is replaced by the number.
    QString StatusText(bool printing, int page) const;

    // Runs `report` to the output the user chooses; returns the pages written (0 when the user
    // cancelled).
    int Run(const TReportTemplate& file, const TReport& report, const TReportParams& params);
    // Writes the report to a PDF file at `path`; returns the page count.
    int WritePdf(const TReportTemplate& file, const TReport& report, const TReportParams& params,
                 const QString& path);

private:
    int Print(const TReportTemplate& file, const TReport& report, const TReportParams& params);
    int Preview(const TReportTemplate& file, const TReport& report, const TReportParams& params);
};
