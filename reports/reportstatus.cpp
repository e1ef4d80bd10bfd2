/*
 * Formats the text for the page in hand and shows it in a progress dialog, made only when a
 * QApplication is running; otherwise Page() just updates the text.
 */
#include "reportstatus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>

TReportStatus::TReportStatus(const QString& title, QString format)
    : FFormat(std::move(format)) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    FDialog = std::make_unique<QProgressDialog>();
    FDialog->setWindowTitle(title);
    FDialog->setCancelButton(nullptr);
    FDialog->setRange(0, 0);
    FDialog->setMinimumDuration(700);
}

// Defined here because unique_ptr needs the complete QProgressDialog to delete it.
TReportStatus::~TReportStatus() = default;

void TReportStatus::Page(int page) {
    FText = QString(FFormat).replace(QStringLiteral("%p"), QString::number(page));
    if (!FDialog) return;
    FDialog->setLabelText(FText);
    FDialog->setValue(0);
}
