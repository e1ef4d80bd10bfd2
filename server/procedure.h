#pragma once
// What a remote procedure of the reference server sees: the request's parameters, the
// calling session and the store; and what it may answer: result lines, a server error (sent
// as 0x18 + text) or a refusal (sent in the security segment).
//
// A procedure runs on its session's thread. It must not keep references to the request or the
// session beyond the call. Writing procedures run inside one store transaction (TStore::Write):
// any exception rolls the whole call back. A procedure reports failure by throwing
// EServerError (the client raises EBrokerError 20002 with the text) or ERefusal (the client
// raises EBrokerError code 0 with the text); any other exception is answered as a server error
// naming the procedure, never with the exception's internals.
//
// Registration (RegisterProcedure and the hooks) happens once, at start, before the server
// listens; afterwards the registry is read-only and shared by all session threads.

#include "wirecodec.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TStore;
class TServer;

// One connection's state. Owned by its session thread.
struct TSessionState {
    int SessionId = 0;
    bool SignedOn = false;
    qint64 Duz = 0;   // the signed-on user (users.duz), 0 before sign-on
    QString UserName; // users.name
    QString Division; // station number chosen, empty for none
    QString Context;  // application context created, empty for none
    QString PeerAddress;
    // Sign-on bookkeeping of the core's procedures.
    qint64 PendingDuz = 0;  // codes were right but the verify code expired: "ZKS CVC" may finish
    int FailedSignOns = 0;  // invalid "ZKS AV CODE" attempts in this session
    int TimeoutSeconds = 0; // idle time-out in force (the user's DTime once signed on)
    int CallCount = 0;      // calls received in this session (commands not counted)
    // Set by a procedure: the session ends once this call's answer is sent.
    bool CloseAfterAnswer = false;
    // Set by a procedure: a remark for this call's journal line ("note"), never a secret.
    QString JournalNote;
};

// Answered as a server-side error: the data is 0x18 followed by the text.
class EServerError : public std::exception {
public:
    explicit EServerError(QString text)
        : Text(std::move(text)) {}
    const char* what() const noexcept override { return "server error"; }
    QString Text;
};

// Answered in the security segment: the call was refused.
class ERefusal : public std::exception {
public:
    explicit ERefusal(QString text)
        : Text(std::move(text)) {}
    const char* what() const noexcept override { return "refused"; }
    QString Text;
};

// The parameters of one call, read the way procedures need them. Missing parameters read as
// empty text / empty list, so a short request never crashes a procedure.
class TRequest {
public:
    explicit TRequest(const std::vector<Wire::TWireParam>& params)
        : FParams(params) {}
    int Count() const { return int(FParams.size()); }
    // Value of parameter i (literal, reference or stream); empty when absent.
    QString Literal(int i) const;
    // Subscript/value pairs of a list or global parameter i; empty when absent.
    const std::vector<std::pair<QString, QString>>& List(int i) const;
    const std::vector<Wire::TWireParam>& Params() const { return FParams; }

private:
    const std::vector<Wire::TWireParam>& FParams;
};

struct TCallEnv {
    TSessionState& Session;
    TStore& Store;
    TServer& Server;
    const TRequest& Request;
};

using TProcedureFn = std::function<QStringList(TCallEnv&)>;

enum class TProcedureAccess {
    BeforeSignOn, // keep-alive, context creation and the sign-on procedures
    AnyContext,   // signed on, whatever the context
    InContext,    // signed on and registered to the session's application context
};

// The application context the product's procedures are registered to.
inline const QString AnticoagulationContext = QStringLiteral("KXPL ANTICOAGULATION CONTEXT");

struct TProcedureDef {
    QString Name;
    TProcedureAccess Access = TProcedureAccess::InContext;
    bool Writes = false;     // runs inside one write transaction
    QList<int> SecretParams; // parameter indexes masked in the journal
    TProcedureFn Run;
    // InContext only: the contexts the procedure is registered to; empty means
    // AnticoagulationContext.
    QStringList Contexts;
};

// Registration, done once at start (before the server listens) by each part of the server.
// Registering a name again replaces the earlier definition (a warning goes to standard error).
void RegisterProcedure(TProcedureDef def);
// The definition registered under `name` (upper case as sent), nullptr when there is none.
const TProcedureDef* FindProcedure(const QString& name);
// Every registered name, sorted.
QStringList RegisteredProcedureNames();
// The contexts any procedure is registered to (always including AnticoagulationContext).
QStringList RegisteredContexts();
// Runs when a session ends, however it ends (goodbye, dropped connection, idle time-out).
void RegisterSessionEndHook(std::function<void(TStore&, const TSessionState&)> hook);
// Runs once when the server starts, after the schema is migrated.
void RegisterStartupHook(std::function<void(TStore&)> hook);

// Run by the server, hooks in registration order. An exception from a session-end hook is
// reported on standard error and the others still run; one from a startup hook propagates and
// stops the server's start.
void RunSessionEndHooks(TStore& store, const TSessionState& session);
void RunStartupHooks(TStore& store);
