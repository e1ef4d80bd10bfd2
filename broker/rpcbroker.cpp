#include "rpcbroker.h"

#include "brokerconnections.h"
#include "brokererrors.h"
#include "brokerhooks.h"
#include "exceptions.h"
#include "messagebox.h"
#include "registry.h"
#include "scrambler.h"
#include "securetunnel.h"
#include "sharedcontext.h"
#include "signon.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>

namespace {

const QString kDebugText = QStringLiteral(
    "Control of debugging has been moved from the client to the server. To start a Debug session, "
    "do the following:\r\n\r\n"
    "1. On the server, set initial breakpoints where desired.\r\n"
    "2. DO DEBUG^QJNTCPM.\r\n"
    "3. Enter a unique Listener port number (i.e., a port number not in general use).\r\n"
    "4. Connect the client application using the port number entered in Step #3.");

QString BrokerSetting(const char* name, const char* defaultValue) {
    return ReadRegistryValueOrDefault(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                                      QString::fromLatin1(name), QString::fromLatin1(defaultValue));
}

// The caller's prepared call (procedure, version, parameters, the clear flag), put back when a
// call the broker makes on its own (the keep-alive, the sign-on) has run.
class TSavedCall {
public:
    explicit TSavedCall(TRPCBroker& b)
        : FBroker(b)
        , FProcedure(b.RemoteProcedure)
        , FVersion(b.RpcVersion)
        , FClearParameters(b.ClearParameters()) {
        FParams.Assign(b.Param);
        b.SetClearParameters(true);
    }
    ~TSavedCall() {
        FBroker.RemoteProcedure = FProcedure;
        FBroker.RpcVersion = FVersion;
        // The flag first: setting it true clears Param, which would drop the caller's call.
        FBroker.SetClearParameters(FClearParameters);
        FBroker.Param.Assign(FParams);
    }
    TSavedCall(const TSavedCall&) = delete;
    TSavedCall& operator=(const TSavedCall&) = delete;

protected:
    TRPCBroker& FBroker;

private:
    QString FProcedure, FVersion;
    TParams FParams;
    bool FClearParameters;
};

// The sign-on also runs with Results cleared and puts back the LogIn inputs (mode, handle,
// codes, division, prompt flag); its outcome in LogIn (number, error text, domain, divisions)
// is kept.
class TSavedSignOnSettings : public TSavedCall {
public:
    explicit TSavedSignOnSettings(TRPCBroker& b)
        : TSavedCall(b)
        , FClearResults(b.ClearResults())
        , FStratumLogIn(b.StratumLogIn)
        , FLogIn(b.LogIn) {
        b.SetClearResults(true);
    }
    ~TSavedSignOnSettings() {
        FBroker.SetClearResults(FClearResults);
        FBroker.StratumLogIn = FStratumLogIn;
        THaldenLogin& l = FBroker.LogIn;
        l.LogInHandle = FLogIn.LogInHandle;
        l.AccessCode = FLogIn.AccessCode;
        l.VerifyCode = FLogIn.VerifyCode;
        l.Division = FLogIn.Division;
        l.Mode = FLogIn.Mode;
        l.PromptDivision = FLogIn.PromptDivision;
    }

private:
    bool FClearResults, FStratumLogIn;
    THaldenLogin FLogIn;
};

} // namespace

TRPCBroker::TRPCBroker(QObject* owner)
    : QObject(owner) {
    FServer = BrokerSetting("Server", "BROKERSERVER");
    bool ok = false;
    const int port = BrokerSetting("ListenerPort", "9200").toInt(&ok);
    FListenerPort = ok ? port : 9200;
    FClearParameters = BrokerSetting("ClearParameters", "1").toInt() != 0;
    FClearResults = BrokerSetting("ClearResults", "1").toInt() != 0;
    FPulse.setInterval(FPulseMs);
    connect(&FPulse, &QTimer::timeout, this, &TRPCBroker::PulseTick);
}

TRPCBroker::TRPCBroker(TShareSocket, TRPCBroker& owner)
    : QObject(&owner) {
    Tag = 1234;
    FSocket = owner.FSocket;
    ShowErrorMsgs = owner.ShowErrorMsgs;
    FServer = owner.FServer;
    FListenerPort = owner.FListenerPort;
    DebugMode = owner.DebugMode;
    // The time limit stays the default: a context change is short whatever the calls allow.
    FWinsock.xFlush = owner.FWinsock.xFlush;
    FPulse.setInterval(FPulseMs);
}

TRPCBroker::~TRPCBroker() {
    try {
        SetConnected(false);
    } catch (...) {
        // A destructor must not throw; the socket is closed by the failed goodbye.
    }
}

QStringList TRPCBroker::CommandLine() const {
    if (FCommandLine) return *FCommandLine;
    return QCoreApplication::arguments().mid(1);
}

void TRPCBroker::SetServer(const QString& server) {
    if (server == FServer) return;
    if (FConnected) SetConnected(false);
    FServer = server;
}

void TRPCBroker::SetClearParameters(bool value) {
    if (value) Param.Clear();
    FClearParameters = value;
}

void TRPCBroker::SetClearResults(bool value) {
    if (value) Results.clear();
    FClearResults = value;
}

void TRPCBroker::SetRPCTimeLimit(int seconds) {
    if (seconds != FRPCTimeLimit) FRPCTimeLimit = std::max(MinTimeLimit, seconds);
}

void TRPCBroker::SetConnected(bool value) {
    if (value) {
        RPCBError.clear();
        LogIn.ErrorText.clear();
    }
    if (value == FConnected || FConnecting) return;
    if (value)
        Connect();
    else
        Disconnect();
}

void TRPCBroker::Connect() {
    bool opening = false;
    try {
        if (!FLastServer.isEmpty() && (FServer != FLastServer || FListenerPort != FLastPort)) {
            SSOiToken.clear();
            SSOiSECID.clear();
            SSOiADUPN.clear();
            SSOiLogonName.clear();
            IPsecSecurity = 0;
            IPprotocol = 0;
        }
        FLastServer = FServer;
        FLastPort = FListenerPort;
        FConnecting = true;
        if (FSocket == 0) {
            opening = true;
            if (DebugMode)
                TopMessageBox(kDebugText, QStringLiteral("Information"),
                              MsgBox::IconInformation | MsgBox::Ok);
            QString host = FServer;
            int port = FListenerPort;
            ReadSecureOptions(*this, CommandLine());
            if (UseSecureConnection != TSecure::secureNone) StartSecureTunnel(*this, host, port);
            FSocket = FWinsock.NetworkConnect(DebugMode, host, FRPCTimeLimit, port);
            FOwnsSocket = true;
            bool signedOn = false;
            {
                TSavedSignOnSettings saved(*this);
                signedOn = RunSignOn(*this);
            }
            if (!signedOn) throw EBrokerError::ForCode(QString(), BrokerCode::SignonNotCompleted);
            BrokerConnections::RegisterConnection(this);
            SSOiToken.clear();
            if (Contextor) {
                // Its calls leave the caller's prepared call as it was.
                TSavedSignOnSettings saved(*this);
                PublishSignedOnUser(*this);
            }
            StartPulse();
            CreateContext(QString());
        } else {
            BrokerConnections::RegisterConnection(this);
            StartPulse();
        }
        FConnected = true;
        FConnecting = false;
        if (TunnelProcess()) AddSecureCaption(parent());
    } catch (const EBrokerError& e) {
        // A socket this broker opened is closed whatever failed, so none is left open unowned.
        if (FOwnsSocket) {
            BrokerConnections::ReleaseConnection(this);
            CloseOwnSocket();
        }
        FPulse.stop();
        FSocket = 0;
        FConnected = false;
        FConnecting = false;
        if (opening && UseSecureConnection != TSecure::secureNone) EndTunnelProcess();
        ReportFailure(e);
    } catch (...) {
        FConnecting = false;
        if (opening && UseSecureConnection != TSecure::secureNone) EndTunnelProcess();
        throw;
    }
}

void TRPCBroker::Disconnect() {
    FConnected = false;
    FPulse.stop();
    const bool shared = BrokerConnections::ReleaseConnection(this);
    if (shared) return;
    if (FOwnsSocket) CloseOwnSocket();
    FSocket = 0;
    if (UseSecureConnection != TSecure::secureNone) {
        EndTunnelProcess();
        RemoveSecureCaption(parent());
    }
}

void TRPCBroker::CloseOwnSocket() {
    if (FWinsock.IsConnected)
        FWinsock.NetworkDisconnect(FSocket);
    else if (FSocket != 0 && FSocket != SocketIo::InvalidHandle)
        SocketIo::Close(FSocket);
    FOwnsSocket = false;
}

void TRPCBroker::RecordFailure(const EBrokerError& error) {
    RPCBError = error.Message();
    if (!LogIn.ErrorText.isEmpty()) RPCBError += u'\n' + LogIn.ErrorText;
}

void TRPCBroker::ReportFailure(const EBrokerError& error) {
    RecordFailure(error);
    if (OnRPCBFailure)
        OnRPCBFailure(*this);
    else if (ShowErrorMsgs == TShowErrorMsgs::semRaise)
        throw error;
}

QString TRPCBroker::pchCall() {
    RPCBError.clear();
    SetConnected(true);
    // A connect that failed quietly (or through OnRPCBFailure) has been reported; there is no
    // socket to call on.
    if (!FConnected && !FConnecting) {
        if (FClearParameters) Param.Clear();
        return {};
    }
    QString text;
    std::optional<EBrokerError> failure;
    try {
        QString application, security;
        text = FWinsock.tCall(FSocket, RemoteProcedure, RpcVersion, Param, FRPCTimeLimit,
                              &application, &security);
        if (!security.isEmpty())
            failure.emplace(security, QStringLiteral("Error Returned"), 0, QString());
    } catch (const EBrokerError& e) {
        failure.emplace(e);
        text.clear();
        if (IsDroppedConnection(e.Code, e.Action)) SetConnected(false);
    } catch (...) {
        NoteExchange();
        throw;
    }
    NoteExchange();

    if (OnRPCCall) {
        FOnCallResultStr = text;
        OnRPCCall(*this);
    }
    if (FClearParameters) Param.Clear();

    if (failure) {
        RecordFailure(*failure);
        if (OnRPCBFailure) {
            OnRPCBFailure(*this);
            text.clear();
            if (!FCurrentContext.isEmpty()) CreateContext(FCurrentContext);
        } else if (ShowErrorMsgs == TShowErrorMsgs::semRaise) {
            throw *failure;
        }
    }
    return text;
}

void TRPCBroker::Call() {
    // Cleared first: a call that fails leaves no earlier call's lines behind.
    if (FClearResults) Results.clear();
    TResultLines lines = TResultLines::FromText(pchCall());
    if (Results.isEmpty())
        Results = std::move(lines);
    else
        Results.append(lines);
}

QString TRPCBroker::strCall() {
    return pchCall();
}

void TRPCBroker::lstCall(QStringList& target) {
    target.clear();
    target = SplitResultLines(pchCall());
}

bool TRPCBroker::CallInProgress() {
    return TQJNWinsock::ExchangeInProgress();
}

bool TRPCBroker::CreateContext(const QString& name) {
    SetConnected(true);
    TRPCBroker temp(TShareSocket{}, *this);
    temp.RemoteProcedure = QStringLiteral("QJN CREATE CONTEXT");
    temp.Param[0].PType = TParamType::literal;
    temp.Param[0].Value = ScrambleText(name);
    bool result = false;
    try {
        const TResultLines answer = TResultLines::FromText(temp.strCall());
        result = !answer.isEmpty() && answer.view(0) == u"1";
        FCurrentContext = result ? name : QString();
    } catch (const EBrokerError& e) {
        FCurrentContext.clear();
        FWinsock.xFlush = temp.FWinsock.xFlush;
        if (!temp.RPCBError.isEmpty()) RPCBError = temp.RPCBError;
        if (!e.Message().contains(u"does not have access to option")) throw;
        return false;
    }
    // The temporary broker started from this broker's drain state and leaves the shared socket's
    // own: drained by its call, or still owing an answer after a time-out.
    FWinsock.xFlush = temp.FWinsock.xFlush;
    if (!temp.RPCBError.isEmpty()) RPCBError = temp.RPCBError;
    return result;
}

void TRPCBroker::SetPulseInterval(int ms) {
    FPulseMs = ms;
    FPulse.setInterval(ms);
}

void TRPCBroker::StartPulse() {
    FCalledSincePulseArmed = false;
    FPulse.start(FPulseMs);
}

void TRPCBroker::NoteExchange() {
    FLastExchangeEnd = std::chrono::steady_clock::now();
    FCalledSincePulseArmed = true;
}

void TRPCBroker::PulseTick() {
    // A tick handled while a call waits would send on the socket in the middle of that call;
    // the call itself shows the server is there.
    if (CallInProgress()) {
        StartPulse();
        return;
    }
    // The timer runs on through the calls (re-arming it for each would cost every call): a
    // call since it was armed moves the keep-alive to a whole interval after that call.
    if (FCalledSincePulseArmed) {
        FCalledSincePulseArmed = false;
        const auto due = FLastExchangeEnd + std::chrono::milliseconds(FPulseMs);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        if (left.count() > 0) {
            FPulse.start(int(left.count()));
            return;
        }
    }
    QString error;
    {
        TSavedCall saved(*this);
        RemoteProcedure = QStringLiteral("QJN IM HERE");
        RpcVersion = QStringLiteral("1.106");
        try {
            strCall();
        } catch (const EBrokerError& e) {
            error = e.Message();
        }
    }
    // The next keep-alive a whole interval after this one, unless the connection was dropped.
    if (FPulse.isActive()) StartPulse();
    if (error.isEmpty()) return;
    // A timer tick has no caller to raise to: without a handler the failure is shown.
    if (OnPulseError)
        OnPulseError(*this, error);
    else
        TopMessageBox(error, QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
}
