/*
 * Runs remote calls through one shared broker and keeps the process-wide state around it:
 * contexts, history and the functions plugged in by the desktop. ConnectBroker comes first; it
 * reads the switches, connects and opens the context that becomes the base. After that CallRemote
 * fills the parameters, returns to the base context and lets CallBroker run and record the call. A
 * connection lost during a call leads to RequestTermination instead of an exception.
 * ShutdownCallLayer returns the connection, contexts and history to their starting state.
 */
#include "kxnet.h"

#include "brokererrors.h"
#include "brokerhooks.h"
#include "exceptions.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "timetrace.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <cmath>
#include <memory>

namespace {

constexpr int kDefaultPort = 9200;
constexpr int kCallTimeLimit = 300;

struct TCallLayerState {
    // Parented to the application object when there is one, so it is freed with it.
    QPointer<TRPCBroker> Broker;
    // Holds the same object as Broker, so ShutdownCallLayer must delete it through one of the two
    // alone.
    std::unique_ptr<TRPCBroker> Orphan; // owner when there is no application object
    QString BaseContext;
    QString ActiveContext;
    TCallHistory History;
    bool ShowCallNames = false;
    bool TerminationRequested = false;
    std::function<std::optional<TServerChoice>()> ServerChooser;
    std::function<void(const QString&)> CallNameListener;
    std::function<void()> TerminationHandler;
};

// Built on first use, so code that runs before main does not depend on the order in which files
// are initialized.
TCallLayerState& State() {
    static TCallLayerState state;
    return state;
}

void NotifyCallName(const QString& name) {
    auto& s = State();
    // Needs both the switch and a listener. CallBroker passes an empty name to say that a call has
    // ended.
    if (s.ShowCallNames && s.CallNameListener) s.CallNameListener(name);
}

} // namespace

void RequestTermination() {
    auto& s = State();
    // Stays set until ShutdownCallLayer, whether or not a handler is plugged in.
    s.TerminationRequested = true;
    if (s.TerminationHandler)
        s.TerminationHandler();
    else if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
}

namespace {

// Values closer to zero than 1e-13 become "0", which hides rounding leftovers and avoids an
// exponent. Fifteen significant digits do the same for larger values: 0.1 + 0.2 gives 0.3. Group
// separators are left out, so 1234567 stays one run of digits.
QString FloatText(double v) {
    if (std::fabs(v) < 1e-13) return QStringLiteral("0");
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'g', 15);
}

void SetText(TParamRecord& p, const QString& text) {
    // A leading character 1 marks a reference.
    if (!text.isEmpty() && text[0].unicode() == 1) {
        p.PType = TParamType::reference;
        p.Value = text.mid(1);
    } else {
        // PType is left as the caller set it, which is literal in SetParam.
        p.Value = text;
    }
}

// The switch's value: the text between the first "=" and the next one (or the end).
QString SwitchValue(const QString& argument) {
    return argument.section(u'=', 1, 1);
}

} // namespace

// Does not create a broker: the result is nullptr before the first ProvideBroker and after
// ShutdownCallLayer.
TRPCBroker* SharedBroker() {
    return State().Broker.data();
}

TRPCBroker& ProvideBroker() {
    auto& s = State();
    // The QPointer turns null when the application object frees the broker, so a later call
    // creates a new one. For the same reason, do not keep the returned reference beyond the life
    // of the application object.
    if (!s.Broker) {
        auto* broker = new TRPCBroker(QCoreApplication::instance());
        // Without an application object the broker has no parent, so Orphan becomes its owner.
        if (!QCoreApplication::instance()) s.Orphan.reset(broker);
        broker->StratumLogIn = true;
        broker->LogIn.Mode = TLoginMode::lmAppHandle;
        broker->SetClearParameters(true);
        broker->SetClearResults(true);
        broker->DebugMode = false;
        s.Broker = broker;
    }
    return *s.Broker;
}

// Prepares a call without running it; CallBroker sends it. Values are written in order, position i
// to Param[i], and an exception for one of them leaves the earlier ones already written.
void SetParam(const QString& procedure, const TypedValues& values) {
    if (procedure.isEmpty()) throw Exception(QStringLiteral("No RPC Name"));
    TRPCBroker& b = ProvideBroker();
    b.SetClearParameters(true);
    b.RemoteProcedure = procedure;
    for (int i = 0; i < values.size(); ++i) {
        const TypedValue& v = values[i];
        TParamRecord& p = b.Param[i];
        p.PType = TParamType::literal;
        switch (v.Kind) {
        case ValueKind::Integer:
        case ValueKind::Int64:
            p.Value = QString::number(v.Int);
            break;
        case ValueKind::Boolean:
            p.Value = v.Bool ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case ValueKind::Char:
        case ValueKind::WideChar:
        case ValueKind::PChar:
            // Character kinds go out unchanged; the leading character 1 has its special meaning in
            // the string kinds below.
            p.Value = v.Text;
            break;
        case ValueKind::Extended:
            p.Value = FloatText(v.Real);
            break;
        case ValueKind::String:
        case ValueKind::AnsiString:
        case ValueKind::UnicodeString:
            SetText(p, v.Text);
            break;
        case ValueKind::Pointer:
            // Null is the one pointer value accepted. It clears the parameter list, so `p` must
            // not be used after that.
            if (v.Pointer) throw Exception(QStringLiteral("Pointer type must be nil."));
            b.Param.Clear();
            break;
        case ValueKind::Object:
            if (v.IsStringList) {
                p.PType = TParamType::list;
                // Subscripts count from 1: the lines "x" and "y" are stored under "1" and "2".
                for (qsizetype k = 0; k < v.Lines.size(); ++k)
                    p.Mult.SetValue(QString::number(k + 1), v.Lines[k]);
            } else if (v.Filler) {
                v.Filler->FillParam(p);
            }
            break;
        case ValueKind::Interface:
            if (v.Filler) v.Filler->FillParam(p);
            break;
        default:
            throw Exception(QStringLiteral("RPC: ") + procedure +
                            QStringLiteral(" Unable to pass parameter type ") +
                            QString::number(int(v.Kind)) + QStringLiteral(" to Broker."));
        }
    }
}

// Expects RemoteProcedure and Param to be set, normally by SetParam. Without a connection it
// empties the broker's Results and returns, and no history entry is made.
void CallBroker(QStringList* destination) {
    auto& s = State();
    TRPCBroker& b = ProvideBroker();
    NotifyCallName(b.RemoteProcedure);
    if (!b.Connected()) {
        b.Results.clear();
        return;
    }
    s.History.MakeRoom();
    // Built before the call, while the parameters are still as they were prepared.
    TCallHistoryEntry entry(b.RemoteProcedure, b.Param, s.ActiveContext, s.BaseContext);
    // The run time is measured with the steady clock, which a change of the system time does not
    // disturb. The wall clock supplies the moment shown as "Ran at".
    const auto started = std::chrono::steady_clock::now();
    // The entry's times are the call's own, taken when it returns: a box shown after a lost
    // connection is not part of it.
    const auto recordTiming = [&] {
        entry.SetTimingAt(QDateTime::currentMSecsSinceEpoch(),
                          std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started));
    };
    try {
        if (destination)
            b.lstCall(*destination);
        else
            b.Call();
        recordTiming();
    } catch (const EBrokerError&) {
        recordTiming();
        // With the connection still up, the error belongs to the caller. Otherwise it ends here:
        // the user is told, termination is requested, and control goes on to record the call and
        // return normally.
        if (b.Connected()) throw;
        TopMessageBox(QStringLiteral("Application must shutdown due to lost Halden Connection."),
                      QStringLiteral("Server Error"), MsgBox::Ok);
        RequestTermination();
    }
    // Results are taken from wherever the call was told to put them, so the entry matches what the
    // caller receives.
    entry.SetResults(destination ? TResultLines(*destination) : b.Results);
    s.History.Append(entry);
    NotifyCallName(QString());
}

void CallRemote(const QString& procedure, const TypedValues& values) {
    TBusyCursor busy;
    SetParam(procedure, values);
    // An earlier RestoreContext may have left another context active. When the base is already
    // active this returns at once, with no request to the server.
    RestoreContext(State().BaseContext);
    CallBroker();
}

QString CallRemoteLine(const QString& procedure, const TypedValues& values) {
    CallRemote(procedure, values);
    const TResultLines& results = ProvideBroker().Results;
    // An answer without lines reads as an empty text, which callers cannot tell from an empty
    // first line.
    return results.isEmpty() ? QString() : results.first();
}

// The first context opened successfully becomes the base, and later ones change just the active
// context. A refusal leaves both as they were.
bool OpenContext(const QString& name) {
    auto& s = State();
    if (!ProvideBroker().CreateContext(name)) return false;
    TimeTrace::Mark("context", name.toUtf8());
    s.ActiveContext = name;
    if (s.BaseContext.isEmpty()) s.BaseContext = name;
    return true;
}

// Switches to `name` and on failure tries to go back to the base context. The result tells whether
// `name` is active, so it is false even when the return to the base succeeded.
bool RestoreContext(const QString& name) {
    auto& s = State();
    if (name == s.ActiveContext) return true;
    TRPCBroker& b = ProvideBroker();
    if (b.CreateContext(name)) {
        s.ActiveContext = name;
        return true;
    }
    if (name != s.BaseContext)
        s.ActiveContext = b.CreateContext(s.BaseContext) ? s.BaseContext : QString();
    else
        s.ActiveContext.clear();
    // If the base was refused too, ActiveContext is now empty. It then differs from the base name,
    // so the next call asks the server again instead of assuming a context.
    return false;
}

// DEBUG and SHOWRPCS must be the whole argument, so "DEBUG=1" is ignored. A repeated switch
// overrides the earlier one, and "S=a=b" gives the server "a".
TConnectArguments ParseConnectArguments(const QStringList& arguments) {
    TConnectArguments result;
    for (const QString& argument : arguments) {
        const QString name = argument.section(u'=', 0, 0).toUpper();
        const bool hasValue = argument.contains(u'=');
        if (argument.compare(u"DEBUG", Qt::CaseInsensitive) == 0)
            result.Debug = true;
        else if (argument.compare(u"SHOWRPCS", Qt::CaseInsensitive) == 0)
            result.ShowCallNames = true;
        else if (hasValue && (name == u"S" || name == u"SERVER"))
            result.Server = SwitchValue(argument);
        else if (hasValue && (name == u"P" || name == u"PORT"))
            result.Port = SwitchValue(argument);
    }
    return result;
}

int PortNumber(const QString& portText) {
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok, 10);
    // "abc" and numbers too large for an int give 9200, but "0" and "-5" are returned as read;
    // ConnectBroker then sets no port.
    return ok ? port : kDefaultPort;
}

bool ConnectBroker(const QString& context, const QStringList& arguments) {
    auto& s = State();
    const TConnectArguments parsed = ParseConnectArguments(arguments);
    // Switched on but not off here, so a second connection without the switch keeps showing the
    // names.
    if (parsed.ShowCallNames) s.ShowCallNames = true;
    QString server = parsed.Server, port = parsed.Port;
    if (server.isEmpty() || port.isEmpty()) {
        if (!s.ServerChooser) {
            TopMessageBox(
                QStringLiteral("No server was named. Start the program with S=server and P=port."),
                QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
            return false;
        }
        const auto choice = s.ServerChooser();
        if (!choice) return false;
        // Both values come from the choice, even when the command line supplied one of them:
        // "S=host" alone is replaced along with the missing port.
        server = choice->Server;
        port = choice->Port;
    }
    const int portNumber = PortNumber(port);
    const bool debug = parsed.Debug;

    TRPCBroker& b = ProvideBroker();
    try {
        // Server, port, debug mode and command line are handed over before SetConnected, which
        // starts the connection.
        b.SetServer(server);
        if (portNumber > 0) b.SetListenerPort(portNumber);
        b.DebugMode = debug;
        b.SetCommandLine(arguments);
        b.SetConnected(true);
        const bool result = OpenContext(context) ? b.Connected() : false;
        // Set after the context has been opened, so connecting and opening run under whatever
        // limit the broker had before.
        b.SetRPCTimeLimit(kCallTimeLimit);
        return result;
    } catch (const EBrokerError& e) {
        // An uncompleted sign-on returns false without a further message; other broker errors are
        // shown first.
        if (e.Code != BrokerCode::SignonNotCompleted)
            TopMessageBox(e.Message(), QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
        return false;
    }
}

bool ConnectBroker(const QString& context) {
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's path, which the other overload does not expect.
    if (!arguments.isEmpty()) arguments.removeFirst();
    return ConnectBroker(context, arguments);
}

QString BaseContext() {
    return State().BaseContext;
}
QString ActiveContext() {
    return State().ActiveContext;
}
bool ShowCallNames() {
    return State().ShowCallNames;
}

int CallHistoryCount() {
    return State().History.Count();
}
void CopyCallHistoryEntry(int index, QStringList& target) {
    State().History.CopyEntry(index, target);
}
int CallHistoryCapacity() {
    return State().History.Capacity();
}
void SetCallHistoryCapacity(int capacity) {
    State().History.SetCapacity(capacity);
}

// An empty function unplugs the chooser; ConnectBroker then shows an error when the server or port
// is missing.
void SetServerChooser(std::function<std::optional<TServerChoice>()> chooser) {
    State().ServerChooser = std::move(chooser);
}
void SetCallNameListener(std::function<void(const QString&)> listener) {
    State().CallNameListener = std::move(listener);
}
// An empty function brings back the default, quitting the application's loop.
void SetTerminationHandler(std::function<void()> handler) {
    State().TerminationHandler = std::move(handler);
}
bool TerminationRequested() {
    return State().TerminationRequested;
}

void ShutdownCallLayer() {
    auto& s = State();
    // Deleting a child also removes it from its parent, so the application object does not free it
    // again.
    delete s.Broker.data();
    // Gives up ownership without deleting, since the object is already gone; reset() would delete
    // it a second time.
    s.Orphan.release();
    s.Broker.clear();
    s.BaseContext.clear();
    s.ActiveContext.clear();
    s.History.Clear();
    s.History.SetCapacity(TCallHistory::InitialCapacity);
    // The chooser, listener and termination handler stay plugged in, so a later connection can use
    // them again.
    s.ShowCallNames = false;
    s.TerminationRequested = false;
}
