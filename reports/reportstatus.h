#pragma once
// The "Report Status" window while pages are generated or printed: it shows the status text of
// the page in hand and appears only when a report takes long enough to be worth watching (not
// at all in a program without a screen). User-interface thread only.

#include <QString>
#include <memory>

class QProgressDialog;

class TReportStatus {
public:
    TReportStatus(const QString& title, QString format);
    ~TReportStatus();
    TReportStatus(const TReportStatus&) = delete;
    TReportStatus& operator=(const TReportStatus&) = delete;

    void Page(int page);
    const QString& Text() const { return FText; }

private:
    QString FFormat;
    QString FText;
    std::unique_ptr<QProgressDialog> FDialog;
};
