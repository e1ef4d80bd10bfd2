/*
 * Turns numeric error codes into readable text and builds broker exceptions from them. ForCode
 * gets the text from BrokerErrorText, has BrokerErrorMessage combine it with the action, and
 * passes the results to the exception. IsDroppedConnection does not use the text table: it judges
 * by the code's range and the action alone.
 */
#include "brokererrors.h"

#include "exceptions.h"

#include <QHash>

namespace {

// The lambda fills the table on the first call. C++ makes the initialisation of a local static
// thread-safe, and the hash is only read afterwards, so callers need no lock.
const QHash<int, QString>& ErrorTexts() {
    static const QHash<int, QString> texts = [] {
        // Codes must stay unique, because a QHash built from a list keeps one value per key. The
        // order of the rows has no effect. A text may hold control characters, as 20006 does with
        // its carriage return, and they reach the message unchanged.
        const QHash<int, const char*> raw = {
            {20001, "Insufficient Heap"},
            {20002, "M Error - Use ^QTRAP"},
            {20004, "Sign-on was not completed."},
            {20005, "BrokerConnections list could not be created"},
            {20006, "RpcVersion cannot be empty.\rDefault is 0 (zero)."},
            {20007, "Could not log on using STS token."},
            {20008, "Server unable to read input data correctly."},
            {20100, "System was out of memory, executable file was corrupt, or relocations were "
                    "invalid."},
            {20102, "File was not found."},
            {20103, "Path was not found."},
            {20105, "Attempt was made to dynamically link to a task, or there was a sharing or "
                    "network-protection error."},
            {20106, "Library required separate data segments for each task."},
            {20108, "There was insufficient memory to start the application."},
            {20110, "Windows version was incorrect."},
            {20111, "Executable file was invalid. Either it was not a Windows application or there "
                    "was an error in the .EXE image."},
            {20112, "Application was designed for a different operating system."},
            {20201, "Remote procedure not registered to application."},
            {10004, "WSAEINTR - Interrupted function call."},
            {10009, "WSAEBADF - File handle is not valid."},
            {10013, "WXAEACCES - Permission denied."},
            {10014, "WSAEFAULT - Bad address."},
            {10022, "WSAEINVAL - Invalid argument."},
            {10024, "WSAEMFILE - Too many open files."},
            {10035, "WSAEWOULDBLOCK - Resource temporarily unavailable."},
            {10036, "WSAEINPROGRESS - Operation now in progress."},
            {10037, "WSAEALREADY - Operation already in progress."},
            {10038, "WSAENOTSOCK - Socket operation on nonsocket."},
            {10039, "WSAEDESTADDRREQ - Destination address required."},
            {10040, "WSAEMSGSIZE - Message too long."},
            {10041, "WSAEPROTOTYPE - Protocol wrong type for socket."},
            {10042, "WSAENOPROTOOPT - Bad protocol option."},
            {10043, "WSAEPROTONOSUPPORT - Protocol not supported."},
            {10044, "WSAESOCKTNOSUPPORT - Socket type not supported."},
            {10045, "WSAEOPNOTSUPP - Operation not supported."},
            {10046, "WSAEPFNOSUPPORT - Protocol family not supported."},
            {10047, "WSAEAFNOSUPPORT - Address family not supported by protocol family."},
            {10048, "WSAEADDRINUSE - Address already in use."},
            {10049, "WSAEADDRNOTAVAIL - Cannot assign requested address."},
            {10050, "WSAENETDOWN - Network is down."},
            {10051, "WSAENETUNREACH - Network is unreachable."},
            {10052, "WSAENETRESET - Network dropped connection on reset."},
            {10053, "WSAECONNABORTED - Software caused connection abort."},
            {10054, "WSAECONNRESET - Connection reset by peer."},
            {10055, "WSAENOBUFS - No buffer space available."},
            {10056, "WSAEISCONN - Socket is already connected."},
            {10057, "WSAENOTCONN - Socket is not connected."},
            {10058, "WSAESHUTDOWN - Cannot send after socket shutdown."},
            {10059, "WSAETOOMANYREFS - Too many references."},
            {10060, "WSAETIMEDOUT - Connection timed out."},
            {10061, "WSAECONNREFUSED - Connection refused."},
            {10062, "WSAELOOP - Cannot translate name."},
            {10063, "WSAENAMETOOLONG - Name too long."},
            {10064, "WSAEHOSTDOWN - Host is down."},
            {10065, "WSAEHOSTUNREACH - No route to host."},
            {10066, "WSAENOTEMPTY - Directory not empty."},
            {10067, "WSAEPROCLIM - Too many processes."},
            {10068, "WSAEUSERS - User quota exceeded."},
            {10069, "WSAEDQUOT - Disk quota exceeded."},
            {10070, "WSAESTALE - Stale file handle reference."},
            {10071, "WSAEREMOTE - Item is remote."},
            {10091, "WSASYSNOTREADY - Network subsystem is unavailable."},
            {10092, "WSAVERNOTSUPPORTED - Winsock.dll version out of range."},
            {10093, "WSANOTINITIALISED - Successful WSAStartup not yet performed."},
            {10109, "WSATYPE_NOT_FOUND - Class type not found."},
            {11001, "WSAHOST_NOT_FOUND - Host not found."},
            {11002, "WSATRY_AGAIN - Nonauthoritative host not found."},
            {11003, "WSANO_RECOVERY - This is a nonrecoverable error."},
            {11004, "WSANO_DATA - Valid name, no data record of requested type."},
        };
        // Converts the literals to QString once, so that later lookups hand out implicitly shared
        // copies. fromLatin1 makes one character of each byte, so a new text must stay within
        // Latin-1.
        QHash<int, QString> result;
        for (auto it = raw.cbegin(); it != raw.cend(); ++it)
            result.insert(it.key(), QString::fromLatin1(it.value()));
        return result;
    }();
    return texts;
}

} // namespace

// Gives some text for every code. For example, 10061 gives "WSAECONNREFUSED - Connection
// refused.", while 20003 has no row and gives "20003".
QString BrokerErrorText(int code) {
    // Zero is taken before the lookup; having no row, it would otherwise come out as the bare
    // number "0".
    if (code == 0) return QStringLiteral("No error code returned");
    const auto& texts = ErrorTexts();
    const auto it = texts.constFind(code);
    return it != texts.cend() ? *it : QString::number(code);
}

// Joins the parts by concatenation instead of arg(), so a sequence such as "%1" inside the action
// or text is kept literally and not taken for a place marker.
QString BrokerErrorMessage(const QString& action, const QString& text) {
    return QStringLiteral("Error encountered.\r\nFunction was: ") + action +
           QStringLiteral("\r\nError was: ") + text;
}

// Returns the exception without raising it; the throw is left to the caller. The action, code and
// plain text are passed on beside the full message, so the parts need not be parsed back out of
// it.
EBrokerError EBrokerError::ForCode(const QString& action, int code) {
    const QString text = BrokerErrorText(code);
    return EBrokerError(BrokerErrorMessage(action, text), action, code, text);
}

// Both ends of the range count: 10050 and 10058 are dropped connections, 10060 (a time-out) is
// not. The action is tested separately, so a lost connection is recognised whatever its code, even
// 0. That comparison is exact, including letter case, so errors must use the ConnectionLostAction
// constant.
bool IsDroppedConnection(int code, const QString& action) {
    return (code >= BrokerCode::FirstDroppedConnection &&
            code <= BrokerCode::LastDroppedConnection) ||
           action == ConnectionLostAction;
}
