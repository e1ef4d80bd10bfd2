#pragma once
// TfrmReportSetup: the "Output Options" dialog where the user sends a report to the printer, to
// the preview or to a PDF file. Starts on the system's default destination; "OK" with PDF needs
// a file name. Built in code; user-interface thread only.

#include "reportsystem.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmReportSetup : public QDialog {
    Q_OBJECT
public:
    TfrmReportSetup(const TReportSystem& system, QWidget* parent = nullptr);

    TReportOutput Output() const;

    QRadioButton* rbPrinter = nullptr;
    QRadioButton* rbPreview = nullptr;
    QRadioButton* rbPdf = nullptr;
    QLineEdit* edtPdfFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void UpdateWidgets();
};
