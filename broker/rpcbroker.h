#pragma once
// TRPCBroker: the component through which the program calls remote procedures. It holds the
// connection settings, the next call's name and parameters and the last call's results; setting
// Connected connects, signs on and disconnects; a pulse timer keeps the session alive; and
// CreateContext selects the server-side application context.
//
// Failures are EBrokerError: raised (semRaise), swallowed after recording RPCBError (semQuiet),
// or handed to OnRPCBFailure when set. Used on one thread; the pulse timer needs that thread's
// event loop. The broker owns its connection object and the socket, unless it was created to
// share another broker's socket.

#include "exceptions.h"
#include "params.h"
#include "qjnwinsock.h"
#include "resultlines.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class TContextor;

enum class TShowErrorMsgs { semRaise, semQuiet };
enum class TLoginMode { lmAVCodes = 0, lmAppHandle = 1, lmSSOi = 2 };
enum class TSecure { secureNone, secureAttachmate, securePlink };

struct THaldenLogin {
    QString LogInHandle;
    QString NTToken;
    QString AccessCode;
    QString VerifyCode;
    QString Division;
    TLoginMode Mode = TLoginMode::lmAVCodes;
    QStringList DivList;
    bool MultiDivision = false;
    QString DUZ;
    QString ErrorText;
    bool PromptDivision = false;
    bool IsProductionAccount = false;
    QString DomainName;
};

struct THaldenUser {
    QString DUZ;
    QString Name;
    QString StandardName;
    QString Division;
    bool VerifyCodeChngd = false;
    QString Title;
    QString ServiceSection;
    QString Language;
    QString DTime;
    QString Vpid;
};

class TRPCBroker : public QObject {
    Q_OBJECT
public:
    using Handle = SocketIo::Handle;

    // Reads the server, port and clearing defaults from the broker's local-machine key.
    explicit TRPCBroker(QObject* owner = nullptr);
    ~TRPCBroker() override;

    inline static const QString BrokerVersion = QStringLiteral("QJN*1.1*65");
    static constexpr int MinTimeLimit = 30;
    static constexpr int DefaultPulseMs = 81000;

    QString Server() const { return FServer; }
    void SetServer(const QString& server);
    int ListenerPort() const { return FListenerPort; }
    void SetListenerPort(int port) { FListenerPort = port; }
    bool ClearParameters() const { return FClearParameters; }
    void SetClearParameters(bool value);
    bool ClearResults() const { return FClearResults; }
    void SetClearResults(bool value);
    bool Connected() const { return FConnected; }
    void SetConnected(bool value);
    int RPCTimeLimit() const { return FRPCTimeLimit; }
    void SetRPCTimeLimit(int seconds);
    Handle Socket() const { return FSocket; }
    QString CurrentContext() const { return FCurrentContext; }
    QString OnCallResultStr() const { return FOnCallResultStr; }
    int PulseInterval() const { return FPulseMs; }
    void SetPulseInterval(int ms);
    bool PulseActive() const { return FPulse.isActive(); }
    TQJNWinsock& Connection() { return FWinsock; }

    bool DebugMode = false;
    QString RemoteProcedure;
    QString RpcVersion = QStringLiteral("0");
    TParams Param;
    TResultLines Results;
    bool StratumLogIn = true;
    THaldenLogin LogIn;
    THaldenUser User;
    TShowErrorMsgs ShowErrorMsgs = TShowErrorMsgs::semRaise;
    QString RPCBError;
    QString AccessVerifyCodes; // access code ";" verify code, for the next connect
    QString SecurityPhrase;
    QString SSOiToken, SSOiSECID, SSOiADUPN, SSOiLogonName;
    TSecure UseSecureConnection = TSecure::secureNone;
    QString SSHport, SSHUser, SSHpw;
    bool SSHHide = false;
    int IPsecSecurity = 0;
    int IPprotocol = 0;
    int Tag = 0;
    // The shared-context manager's client: none unless the program assigns one (not owned).
    TContextor* Contextor = nullptr;
    // The shared-context user items last read from or published to the context.
    QString CCOWLogonIDName, CCOWLogonIDValue, CCOWLogonName, CCOWLogonNameValue, CCOWLogonVpid,
        CCOWLogonVpidValue;
    // Set once the user came from or went to the shared context; stays set.
    bool WasUserDefined() const { return FWasUserDefined; }
    void MarkUserDefined() { FWasUserDefined = true; }

    std::function<void(TRPCBroker&)> OnRPCBFailure;
    std::function<void(TRPCBroker&, const QString&)> OnPulseError;
    std::function<void(TRPCBroker&)> OnRPCCall;

    // Runs RemoteProcedure with Param; appends the lines to Results (cleared first when
    // ClearResults).
    void Call();
    QString strCall();
    void lstCall(QStringList& target);
    QString pchCall();
    bool CreateContext(const QString& name);
    // The arguments the tunnel switches are read from at connect: the application's own (without
    // the program) unless set.
    QStringList CommandLine() const;
    void SetCommandLine(const QStringList& arguments) { FCommandLine = arguments; }

    // The keep-alive; skipped while a call waits for the server.
    void PulseTick();

    // True while any broker of this thread waits on an exchange with the server: timers and
    // other events handled meanwhile must not call a broker.
    static bool CallInProgress();

private:
    struct TShareSocket {};
    TRPCBroker(TShareSocket, TRPCBroker& owner);
    void Connect();
    void Disconnect();
    // RPCBError from the error and the sign-on's error text.
    void RecordFailure(const EBrokerError& error);
    // Records the error, then hands it to OnRPCBFailure or raises it.
    void ReportFailure(const EBrokerError& error);
    // Closes the socket this broker opened (a goodbye when it is connected).
    void CloseOwnSocket();
    // Arms the keep-alive for a whole interval from now.
    void StartPulse();
    // A call of this broker has ended: the keep-alive waits a whole interval from here.
    void NoteExchange();

    QString FServer;
    int FListenerPort = 9200;
    bool FClearParameters = true;
    bool FClearResults = true;
    bool FConnected = false;
    bool FConnecting = false;
    bool FOwnsSocket = false;
    bool FWasUserDefined = false;
    int FRPCTimeLimit = MinTimeLimit;
    Handle FSocket = 0;
    QString FCurrentContext;
    QString FOnCallResultStr;
    QString FLastServer;
    int FLastPort = 0;
    std::optional<QStringList> FCommandLine;
    TQJNWinsock FWinsock;
    QTimer FPulse;
    int FPulseMs = DefaultPulseMs;
    bool FCalledSincePulseArmed = false;
    std::chrono::steady_clock::time_point FLastExchangeEnd{};
};
