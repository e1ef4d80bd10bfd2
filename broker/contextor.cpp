/*
 * Joins, reads and changes a shared context by posting web forms to a manager on this workstation.
 * Each operation goes through Request, which checks the address, sends one form over a new
 * connection and decodes the answer. Joining yields a participant coupon that the later calls must
 * send, and starting a change yields a second coupon that ending it uses up. So the order is Run,
 * then reads or a start and end pair, then Leave.
 */
#include "contextor.h"

#include "socketio.h"

#include <QRegularExpression>

namespace {

// Limits the whole answer, head included, so a peer that keeps sending cannot make the buffer grow
// without end.
constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;

// Encodes as UTF-8, leaving plain ASCII, so the Latin-1 conversions lose nothing. The separators
// "|", "&" and "=" are encoded too and cannot be confused with those added between fields: "a|b"
// becomes "a%7Cb".
QString Percent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The plus signs must be replaced before the percent decoding, or an encoded plus would turn into
// a space as well. "a+b%2Bc" becomes "a b+c".
QString Unpercent(QByteArray bytes) {
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

bool IsLoopbackHost(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0 || host == u"::1") return true;
    static const QRegularExpression dotted(QStringLiteral("^127(\\.\\d{1,3}){3}$"));
    return dotted.match(host).hasMatch();
}

} // namespace

// The pointer leads into the list itself, so it must not be kept across a later Add, which may
// move the items.
const TContextItem* TContextItemCollection::Present(const QString& name) const {
    for (const TContextItem& item : FItems)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

// Replacing an item keeps its position and the first spelling of its name; only the value changes.
// Names therefore stay unique without regard to letter case.
void TContextItemCollection::Add(const QString& name, const QString& value) {
    for (TContextItem& item : FItems) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) {
            item.Value = value;
            return;
        }
    }
    FItems.append({name, value});
}

namespace ContextWire {

// An item named "a|b" with the value "c d" becomes "a%7Cb|c%20d". Sent as a form value, the field
// is percent-encoded a second time by EncodeForm, and the receiver must undo both layers.
QByteArray EncodeItems(const QList<TContextItem>& items) {
    QStringList parts;
    for (const TContextItem& item : items)
        parts << Percent(item.Name) << Percent(item.Value);
    return parts.join(u'|').toLatin1();
}

// An empty value is accepted but an empty name is not, and "a|1|b" fails for its odd number of
// parts. After a false return the list may hold the pairs read so far, so it must not be used.
bool DecodeItems(const QByteArray& field, QList<TContextItem>* items) {
    items->clear();
    // Splitting an empty array gives one empty part, which the parity check below would refuse, so
    // an empty context is accepted here.
    if (field.isEmpty()) return true;
    const QList<QByteArray> parts = field.split('|');
    if (parts.size() % 2 != 0) return false;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[i]));
        if (name.isEmpty()) return false;
        items->append({name, QString::fromUtf8(QByteArray::fromPercentEncoding(parts[i + 1]))});
    }
    return true;
}

QByteArray EncodeForm(const QList<std::pair<QString, QString>>& fields) {
    QStringList parts;
    for (const auto& [name, value] : fields)
        parts << Percent(name) + u'=' + Percent(value);
    return parts.join(u'&').toLatin1();
}

// Splits each part at its first "=", so later ones belong to the value. "a=1&&b" gives a with "1"
// and b with empty text; the empty part between is skipped.
QList<std::pair<QString, QString>> DecodeForm(const QByteArray& body) {
    QList<std::pair<QString, QString>> form;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf('=');
        form.append({Unpercent(eq < 0 ? part : part.left(eq)),
                     eq < 0 ? QString() : Unpercent(part.mid(eq + 1))});
    }
    return form;
}

// The first match wins. A missing field and an empty one look the same to the caller.
QString FormValue(const QList<std::pair<QString, QString>>& form, const QString& name) {
    for (const auto& [key, value] : form)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

} // namespace ContextWire

THttpContextor::THttpContextor(QUrl manager, std::chrono::milliseconds timeout)
    : FManager(std::move(manager))
    , FTimeout(timeout) {}

// Leave sends a request and may raise, and an exception that escaped a destructor would end the
// program. Destruction can block while that request runs.
THttpContextor::~THttpContextor() {
    try {
        Leave();
    } catch (const Exception&) {
        // The manager drops participants that are gone; nothing is left to undo here.
    }
}

std::unique_ptr<TContextor> THttpContextor::CreateControl() const {
    return std::make_unique<THttpContextor>(FManager, FTimeout);
}

void THttpContextor::Run(const QString& applicationLabel, const QString& passcode,
                         const QString& filter, bool survey) {
    // Gives up an earlier participation first, so that its coupon is not overwritten while the
    // manager still counts it.
    Leave();
    const TForm answer =
        Request(QStringLiteral("ContextManager"), QStringLiteral("JoinCommonContext"),
                {{QStringLiteral("applicationName"), applicationLabel},
                 {QStringLiteral("passcode"), passcode},
                 {QStringLiteral("notificationFilter"), filter},
                 {QStringLiteral("survey"), survey ? u"true"_qs : u"false"_qs}});
    FParticipant = ContextWire::FormValue(answer, QStringLiteral("participantCoupon"));
    if (FParticipant.isEmpty())
        throw Exception(QStringLiteral("The context manager did not let the application join."));
}

void THttpContextor::Leave() {
    if (FParticipant.isEmpty()) return;
    // The coupon is cleared before the request, so a failed leave is not repeated by the
    // destructor or the next Run.
    const QString participant = std::exchange(FParticipant, QString());
    FChangeCoupon.clear();
    Request(QStringLiteral("ContextManager"), QStringLiteral("LeaveCommonContext"),
            {{QStringLiteral("participantCoupon"), participant}});
}

TContextItemCollection THttpContextor::GetCurrentContext() {
    RequireJoined();
    const TForm answer = Request(QStringLiteral("ContextData"), QStringLiteral("GetItemValues"),
                                 {{QStringLiteral("participantCoupon"), FParticipant},
                                  {QStringLiteral("contextCoupon"), QString()},
                                  {QStringLiteral("itemNames"), QString()}});
    QList<TContextItem> items;
    if (!ContextWire::DecodeItems(
            ContextWire::FormValue(answer, QStringLiteral("itemValues")).toLatin1(), &items))
        throw Exception(QStringLiteral("The context manager's items could not be read."));
    // Goes through Add, so when the manager repeats a name the last value is kept.
    TContextItemCollection collection;
    for (const TContextItem& item : items)
        collection.Add(item.Name, item.Value);
    return collection;
}

void THttpContextor::StartContextChange() {
    RequireJoined();
    const TForm answer =
        Request(QStringLiteral("ContextManager"), QStringLiteral("StartContextChanges"),
                {{QStringLiteral("participantCoupon"), FParticipant}});
    FChangeCoupon = ContextWire::FormValue(answer, QStringLiteral("contextCoupon"));
    if (FChangeCoupon.isEmpty())
        throw Exception(QStringLiteral("The context manager did not start the change."));
}

void THttpContextor::EndContextChange(bool commit, const TContextItemCollection& items) {
    RequireJoined();
    if (FChangeCoupon.isEmpty())
        throw Exception(QStringLiteral("No context change has been started."));
    // Taken before the requests, so each started change can be ended only once, even if one of
    // them raises.
    const QString coupon = std::exchange(FChangeCoupon, QString());
    const TForm change{{QStringLiteral("participantCoupon"), FParticipant},
                       {QStringLiteral("contextCoupon"), coupon}};
    // On commit the values are set and the change ended before the decision is published; a
    // cancelled change sends the decision alone.
    if (commit) {
        Request(QStringLiteral("ContextData"), QStringLiteral("SetItemValues"),
                change + TForm{{QStringLiteral("itemValues"),
                                QString::fromLatin1(ContextWire::EncodeItems(items.Items()))}});
        Request(QStringLiteral("ContextManager"), QStringLiteral("EndContextChanges"), change);
    }
    Request(QStringLiteral("ContextManager"), QStringLiteral("PublishChangesDecision"),
            change + TForm{{QStringLiteral("decision"), commit ? u"accept"_qs : u"cancel"_qs}});
}

// The wait is sent to the manager and also added to the reading deadline. With the default
// time-out of 5 seconds and a wait of 30, the answer may take 35.
QString THttpContextor::WaitForNotification(std::chrono::milliseconds wait,
                                            QString* contextCoupon) {
    RequireJoined();
    const TForm answer =
        Request(QStringLiteral("ContextManager"), QStringLiteral("GetNotification"),
                {{QStringLiteral("participantCoupon"), FParticipant},
                 {QStringLiteral("wait"), QString::number(wait.count())}},
                wait);
    if (contextCoupon)
        *contextCoupon = ContextWire::FormValue(answer, QStringLiteral("contextCoupon"));
    return ContextWire::FormValue(answer, QStringLiteral("method"));
}

void THttpContextor::RequireJoined() const {
    if (FParticipant.isEmpty())
        throw Exception(QStringLiteral("The application has not joined the context."));
}

THttpContextor::TForm THttpContextor::Request(const QString& interfaceName, const QString& method,
                                              TForm fields, std::chrono::milliseconds extraWait) {
    // The passcode and the login token travel in plain HTTP: never beyond this workstation.
    const QString host = FManager.host();
    // Checked before anything is sent. The port must be written in the address, because
    // QUrl::port() gives -1 when there is none.
    if (FManager.scheme() != u"http" || !IsLoopbackHost(host) || FManager.port() <= 0)
        throw Exception(
            QStringLiteral("The context manager's address \"%1\" is not http:// on this "
                           "workstation's loopback with a port.")
                .arg(FManager.toDisplayString()));
    // Prepended in reverse, so the form begins with interface and then method.
    fields.prepend({QStringLiteral("method"), method});
    fields.prepend({QStringLiteral("interface"), interfaceName});
    const QByteArray body = ContextWire::EncodeForm(fields);
    const QString path = FManager.path().isEmpty() ? QStringLiteral("/") : FManager.path();
    // "Connection: close" asks the manager to close after answering, which is how the loop below
    // finds the end; no length is read from the answer.
    const QByteArray request =
        "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + host.toUtf8() + ':' +
        QByteArray::number(FManager.port()) +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    const auto unreachable = [&](int code) {
        return Exception(QStringLiteral("The context manager at %1 did not answer (socket error "
                                        "%2).")
                             .arg(FManager.toDisplayString())
                             .arg(code));
    };
    // The clock starts before connecting, so time spent there shortens what is left for reading.
    const SocketIo::Deadline deadline = SocketIo::Clock::now() + FTimeout + extraWait;
    const SocketIo::Handle socket =
        SocketIo::ConnectByName(host, FManager.port(), FTimeout, nullptr);
    if (socket == SocketIo::InvalidHandle) throw unreachable(SocketIo::LastError());
    QByteArray answer;
    bool ok = SocketIo::SendAll(socket, request);
    char buffer[8192];
    while (ok) {
        const qsizetype n = SocketIo::Receive(socket, buffer, sizeof buffer, deadline);
        if (n == 0) break;
        if (n < 0 || answer.size() + n > kMaxAnswerBytes)
            ok = false;
        else
            answer.append(buffer, n);
    }
    // Read before Close, which could replace the socket's last error.
    const int error = SocketIo::LastError();
    SocketIo::Close(socket);
    if (!ok) throw unreachable(error);

    // The body starts four bytes after headEnd, past the blank line. "HTTP/1.1 200 OK" splits into
    // three parts, of which the second is the status code.
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> status = answer.left(answer.indexOf("\r\n")).split(' ');
    if (headEnd < 0 || status.size() < 2 || !status[0].startsWith("HTTP/1."))
        throw Exception(QStringLiteral("The context manager's answer could not be read."));
    // Decoded before the status is checked, because a refusal carries its reason in the same kind
    // of form. Without a reason the status code stands in for it.
    const TForm form = ContextWire::DecodeForm(answer.mid(headEnd + 4));
    if (status[1] != "200") {
        const QString why = ContextWire::FormValue(form, QStringLiteral("exceptionMessage"));
        throw Exception(QStringLiteral("The context manager refused %1: %2")
                            .arg(method, why.isEmpty() ? QString::fromLatin1(status[1]) : why));
    }
    return form;
}
