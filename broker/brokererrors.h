#pragma once
// Texts of the broker's own error codes (20001-20201) and of the socket error codes
// (10004-11004), and the fixed layout of a broker error message.

#include <QString>

namespace BrokerCode {
constexpr int InsufficientHeap = 20001;
constexpr int ServerError = 20002;
constexpr int SignonNotCompleted = 20004;
constexpr int ConnectionsList = 20005;
constexpr int EmptyRpcVersion = 20006;
constexpr int StsToken = 20007;
constexpr int RepeatedIncompleteReads = 20008;
constexpr int NotRegistered = 20201;
constexpr int Interrupted = 10004;
constexpr int TimedOut = 10060;
// The socket codes of a connection that is gone (network down to socket shut down).
constexpr int FirstDroppedConnection = 10050;
constexpr int LastDroppedConnection = 10058;
} // namespace BrokerCode

// The action of the error a closed peer gives.
inline const QString ConnectionLostAction = QStringLiteral("connection lost");

// The text for `code`; a code not in the tables is its decimal number, 0 is
// "No error code returned".
QString BrokerErrorText(int code);

// The connection a failure with this code or action leaves behind is gone.
bool IsDroppedConnection(int code, const QString& action);

// "Error encountered." CR LF "Function was: " action CR LF "Error was: " text.
QString BrokerErrorMessage(const QString& action, const QString& text);
