#pragma once
// EKXListError: what the list controls raise for a misuse by their owner (indices out of range,
// tab positions out of order, strings out of step). The message is the user-facing text.

#include <QByteArray>
#include <QString>
#include <exception>

class EKXListError : public std::exception {
public:
    explicit EKXListError(QString message)
        : FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
