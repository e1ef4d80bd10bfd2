#pragma once
// EReportError: what the report layer raises when a template cannot be read or a report cannot
// run. It names the template file and, for a fault inside the file, the line (1-based; 0 when
// the fault is not tied to a line). The message is meant to be shown to the user as it stands.

#include <QByteArray>
#include <QString>
#include <exception>

class EReportError : public std::exception {
public:
    EReportError(QString file, int line, QString reason);

    const QString& File() const noexcept { return FFile; }
    int Line() const noexcept { return FLine; }
    const QString& Reason() const noexcept { return FReason; }
    // "Report template FILE, line N: REASON" (without ", line N" when the line is 0).
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FFile;
    int FLine = 0;
    QString FReason;
    QString FMessage;
    QByteArray FUtf8;
};
