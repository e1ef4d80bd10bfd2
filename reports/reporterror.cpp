/*
 * Composes the message and its UTF-8 copy on construction, so that what() can return a pointer
 * that lives as long as the exception.
 */
#include "reporterror.h"

EReportError::EReportError(QString file, int line, QString reason)
    : FFile(std::move(file))
    , FLine(line)
    , FReason(std::move(reason)) {
    FMessage = QStringLiteral("Report template ") + FFile;
    if (FLine > 0) FMessage += QStringLiteral(", line ") + QString::number(FLine);
    FMessage += QStringLiteral(": ") + FReason;
    FUtf8 = FMessage.toUtf8();
}
