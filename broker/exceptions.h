#pragma once
// The program's exception types. `Exception` is the plain error every layer may raise (its
// message is shown as it stands); `EBrokerError` is raised for every failure of the broker
// connection and carries the failing step, a numeric code and the text looked up for it.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

class EBrokerError : public Exception {
public:
    EBrokerError(QString message, QString action, int code, QString mnemonic)
        : Exception(std::move(message))
        , Action(std::move(action))
        , Code(code)
        , Mnemonic(std::move(mnemonic)) {}

    // Builds the error the way the connection reports every failure: the standard three-line
    // message, with the text looked up for `code`.
    static EBrokerError ForCode(const QString& action, int code);

    QString Action;
    int Code = 0;
    QString Mnemonic;
};
