/*
 * Answers the calls a client makes from connecting to working in a context: server details,
 * sign-on, verify-code change, choice of division, context creation and key checks. A procedure
 * takes the call's TCallEnv and returns its answer lines; the session inside it is the state they
 * share. The ways to sign on here (codes, login token, preset user, code change) all end in
 * SignOnSession, which resets that state. An expired verify code instead leaves the user in
 * PendingDuz, which ChangeVerifyCode accepts in place of a signed-on user. RegisterCoreProcedures
 * ties the functions to their remote names.
 */
#include "coreprocedures.h"

#include "ccowprocedures.h"
#include "procedure.h"
#include "scrambler.h"
#include "server.h"
#include "store.h"
#include "users.h"

#include <QStringList>
#include <cstdio>

namespace {

const QString kServerName = QStringLiteral("halden-server");
const QString kVolume = QStringLiteral("HALDEN");
const QString kUci = QStringLiteral("PLN");
const QString kDomain = QStringLiteral("HALDEN.TEST");

QString Bool(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Lines of a "ZKS AV CODE" answer: DUZ, refused, verify expired, message, 0, text count.
QStringList AvCodeAnswer(qint64 duz, bool refused, bool expired, const QString& message) {
    // DUZ 0 with both flags "0" means wrong codes that may be tried again on this connection,
    // while refused "1" means no further attempt is taken.
    return {QString::number(duz), Bool(refused),      Bool(expired), message,
            QStringLiteral("0"),  QStringLiteral("0")};
}

// Callers must look at *ok and not at the text alone: an empty text with *ok true is a valid
// value, which CreateContext reads as "no context".
QString Unscrambled(const QString& text, bool* ok) {
    QString clear;
    *ok = TryUnscrambleText(text, &clear);
    return clear;
}

QStringList SignonSetup(TCallEnv& env) {
    TSessionState& s = env.Session;
    if (!s.SignedOn && env.Server.SignedOnDuz() > 0) {
        if (const auto user = FindUser(env.Store, env.Server.SignedOnDuz()))
            SignOnSession(env, *user);
    }
    return {kServerName,
            kVolume,
            kUci,
            s.PeerAddress,
            QString::number(env.Server.Options().MaxSignOnAttempts),
            Bool(s.SignedOn),
            kDomain,
            QStringLiteral("0")};
}

QStringList IntroMessage(TCallEnv&) {
    return {
        QStringLiteral("Halden reference server for Pellinor"), QString(),
        QStringLiteral("This server is for training and testing; it holds no real patient data."),
        QStringLiteral("Sign on with your access code and verify code.")};
}

// Refused sign-ons are journaled with the address and the reason, never with the codes.
QString SignOnNote(const TSessionState& s, const QString& why) {
    return QStringLiteral("sign-on refused from %1: %2").arg(s.PeerAddress, why);
}

// The order is: the connection's own limit, a login token, unscrambling, the throttle, and last
// the slow check of the codes. Wrong codes count twice, in the throttle (by account and address)
// and in FailedSignOns (by connection).
QStringList AvCode(TCallEnv& env) {
    TSessionState& s = env.Session;
    const TServerOptions& options = env.Server.Options();
    // A refusal (line 2 "1") ends the connection after its answer.
    const auto refuse = [&](const QString& why, const QString& message) {
        s.CloseAfterAnswer = true;
        s.JournalNote = SignOnNote(s, why);
        return AvCodeAnswer(0, true, false, message);
    };
    // Tested before the codes are looked at. With a limit of 3, three wrong attempts get the
    // ordinary "not valid" answer, and the fourth call is refused and closes the connection, even
    // if its codes are right.
    if (s.FailedSignOns >= options.MaxSignOnAttempts)
        return refuse(QStringLiteral("%1 invalid attempts on this connection").arg(s.FailedSignOns),
                      CoreText::TooManyAttempts());
    // A login token arrives unscrambled in the same parameter as the codes, so it has to be
    // recognised before unscrambling. A token that yields no user, or a user who no longer exists,
    // counts as a failed attempt on this connection.
    if (IsLoginHandle(env.Request.Literal(0))) {
        if (const auto duz = ConsumeLoginHandle(env.Store, env.Request.Literal(0))) {
            if (const auto user = FindUser(env.Store, *duz)) {
                SignOnSession(env, *user);
                return AvCodeAnswer(*duz, false, false, {});
            }
        }
        ++s.FailedSignOns;
        s.JournalNote = SignOnNote(s, QStringLiteral("not a valid login token"));
        return AvCodeAnswer(0, false, false, CoreText::InvalidCodes());
    }
    bool scrambled = false;
    const QString clear = Unscrambled(env.Request.Literal(0), &scrambled);
    // Splits at the first semicolon, so a verify code may contain one: "AB1;X;Y" gives semi = 3,
    // access "AB1" and verify "X;Y".
    const qsizetype semi = clear.indexOf(u';');
    const bool readable = scrambled && semi >= 0;
    const QString access = readable ? clear.left(semi) : QString();
    // Codes that cannot be read count against the address only.
    const QString account = access.isEmpty() ? QString() : AccessCodeKey(env.Store, access);

    // Each attempt Begin admits must be closed by exactly one Finish or Abandon; TAttempt below
    // sees to that. Begin also gets a callback that tells it whether the server is stopping.
    TSignOnThrottle& throttle = env.Server.SignOnThrottle();
    const TSignOnThrottle::TDecision admitted =
        throttle.Begin(account, s.PeerAddress, [&] { return env.Server.Stopping(); });
    if (admitted.Kind == TSignOnThrottle::TKind::Locked)
        return refuse(admitted.AddressLocked ? QStringLiteral("the address is locked out")
                                             : QStringLiteral("the access code is locked out"),
                      CoreText::LockedOut());
    // The attempt is finished however it ends; one the database kept from being checked is
    // neither a failure nor a success.
    struct TAttempt {
        // References, not copies: env and account are declared before attempt and so outlive it,
        // also while an exception unwinds.
        TCallEnv& Env;
        const QString& Account;
        bool Done = false;
        void Finish(bool failed) {
            // Set before the throttle is called, so that the destructor cannot abandon an attempt
            // that Finish has already been asked to close.
            Done = true;
            // Finish reports which lockouts apply after this attempt. The operator's message names
            // the address but not the access code.
            const auto lockouts = Env.Server.SignOnThrottle().Finish(
                Account, Env.Session.PeerAddress, failed, TSignOnThrottle::Clock::now());
            const TServerOptions& o = Env.Server.Options();
            if (lockouts.Account)
                std::fprintf(stderr,
                             "halden-server: an access code is locked out for %d s after %d failed "
                             "sign-ons (the last from %s)\n",
                             o.SignOnLockoutSeconds, o.SignOnLockoutFailures,
                             Env.Session.PeerAddress.toUtf8().constData());
            if (lockouts.Address)
                std::fprintf(stderr,
                             "halden-server: the address %s is locked out for %d s after %d failed "
                             "sign-ons\n",
                             Env.Session.PeerAddress.toUtf8().constData(), o.SignOnLockoutSeconds,
                             o.SignOnAddressFailures);
        }
        ~TAttempt() {
            // Reached without Done when an exception, such as a database error, leaves AvCode
            // before the result is known.
            if (!Done) Env.Server.SignOnThrottle().Abandon(Account, Env.Session.PeerAddress);
        }
    } attempt{env, account};

    qint64 duz = 0;
    // CheckAccessVerify also fills duz, which the Valid and Expired cases need. Text that could
    // not be read goes straight to Invalid, without a database check.
    const TCodeCheck check = readable
                                 ? CheckAccessVerify(env.Store, access, clear.mid(semi + 1), &duz)
                                 : TCodeCheck::Invalid;
    switch (check) {
    case TCodeCheck::Valid:
        // If the user cannot be loaded although the codes match, the switch is left and the
        // attempt is counted as a failure below.
        if (const auto user = FindUser(env.Store, duz)) {
            attempt.Finish(false);
            SignOnSession(env, *user);
            return AvCodeAnswer(duz, false, false, {});
        }
        break;
    case TCodeCheck::Expired:
        // The codes were right, so this is no failure for the throttle. The session is signed out
        // and keeps only PendingDuz, enough for ChangeVerifyCode but not for procedures that test
        // SignedOn.
        attempt.Finish(false);
        s.SignedOn = false;
        s.Duz = 0;
        s.Context.clear();
        s.PendingDuz = duz;
        return AvCodeAnswer(0, false, true, CoreText::ExpiredVerifyCode());
    case TCodeCheck::Invalid:
        break;
    }
    // Reached for wrong codes, unreadable text and a user who could not be loaded. The client gets
    // the same message for all of them; only the journal note tells unreadable text from a wrong
    // pair.
    attempt.Finish(true);
    ++s.FailedSignOns;
    s.JournalNote = SignOnNote(
        s, readable ? QStringLiteral("not a valid access/verify code pair")
                    : QStringLiteral("the codes were not scrambled or not ACCESS;VERIFY"));
    return AvCodeAnswer(0, false, false, CoreText::InvalidCodes());
}

QStringList AvHelp(TCallEnv&) {
    return {VerifyCodeRules()};
}

// "ZKS CVC": scrambled old "^" scrambled new "^" scrambled confirmation. A scrambled text may
// itself contain "^", so every split into three scrambled texts is considered.
struct TCodeChange {
    QString Old, New, Confirm;
};

// Tries each pair of carets as the two separators. For "a^b^c^d" the splits are a|b|c^d, a|b^c|d
// and a^b|c|d. A split is kept when all three parts unscramble and none of the clear texts holds a
// caret, so the result may have no, one or several entries.
std::vector<TCodeChange> CodeChangeCandidates(const QString& text) {
    std::vector<TCodeChange> out;
    QList<qsizetype> carets;
    // The cap bounds the work on long input: 64 carets give at most 64 * 63 / 2 = 2016 pairs.
    for (qsizetype i = 0; i < text.size() && carets.size() < 64; ++i)
        if (text[i] == u'^') carets << i;
    for (qsizetype a = 0; a < carets.size(); ++a) {
        for (qsizetype b = a + 1; b < carets.size(); ++b) {
            const qsizetype i = carets[a], j = carets[b];
            TCodeChange c;
            bool ok1 = false, ok2 = false, ok3 = false;
            c.Old = Unscrambled(text.left(i), &ok1);
            c.New = Unscrambled(text.mid(i + 1, j - i - 1), &ok2);
            c.Confirm = Unscrambled(text.mid(j + 1), &ok3);
            if (ok1 && ok2 && ok3 && !c.Old.contains(u'^') && !c.New.contains(u'^') &&
                !c.Confirm.contains(u'^'))
                out.push_back(std::move(c));
        }
    }
    return out;
}

// Works for a signed-on user and for one whose expired code was just accepted by AvCode. The
// candidates are tried in turn until one has a matching confirmation and the right old code; the
// answer is "0" for success, or "1" and a reason.
QStringList ChangeVerifyCode(TCallEnv& env) {
    TSessionState& s = env.Session;
    const qint64 duz = s.SignedOn ? s.Duz : s.PendingDuz;
    if (duz == 0) return {QStringLiteral("1"), QStringLiteral("You are not signed on.")};
    const std::vector<TCodeChange> candidates = CodeChangeCandidates(env.Request.Literal(0));
    if (candidates.empty())
        return {QStringLiteral("1"), QStringLiteral("The codes could not be read.")};
    QString problem = QStringLiteral("The current verify code is not correct.");
    int checked = 0;
    for (const TCodeChange& c : candidates) {
        // Compared without regard to case because codes are hashed in upper case. This cheap test
        // comes first, so a wrong split does not use up one of the slow checks below.
        if (c.New.toUpper() != c.Confirm.toUpper()) {
            problem = QStringLiteral("The confirmation code does not match.");
            continue;
        }
        // Four candidates at most have their old code checked; the fifth ends the loop with the
        // last problem noted.
        if (++checked > 4) break; // each check is a slow hash
        if (!CheckVerifyCode(env.Store, duz, c.Old)) continue;
        // Once the old code fits, this split is taken as the one meant, so a broken rule ends the
        // call instead of moving on to the next candidate.
        if (const QString rule = VerifyCodeProblem(c.New, c.Old); !rule.isEmpty())
            return {QStringLiteral("1"), rule};
        env.Store.Write([&] { SetVerifyCode(env.Store, duz, c.New); });
        // Completes a sign-on that stopped at the expired code; SignOnSession also clears
        // PendingDuz. A session already signed on keeps its context and division.
        if (!s.SignedOn) {
            if (const auto user = FindUser(env.Store, duz)) SignOnSession(env, *user);
        }
        return {QStringLiteral("0")};
    }
    return {QStringLiteral("1"), problem};
}

// The first line is the count, followed by one line per division, for example "2^HALDEN
// NORTH^501^1" for a default division. A session that is not signed on gets "0", the same answer
// as a user without divisions.
QStringList DivisionGet(TCallEnv& env) {
    if (!env.Session.SignedOn) return {QStringLiteral("0")};
    const auto divisions = UserDivisions(env.Store, env.Session.Duz);
    QStringList lines{QString::number(divisions.size())};
    for (const TDivision& d : divisions)
        lines << QString::number(d.Ien) + u'^' + d.Name + u'^' + d.Station + u'^' +
                     Bool(d.IsDefault);
    return lines;
}

// Searches only the user's own divisions, so another one cannot be chosen. Station "501" and "`2"
// both select the division with number 2 and station 501, and the session keeps the station.
// Without a match the previous division stays.
QStringList DivisionSet(TCallEnv& env) {
    if (!env.Session.SignedOn) return {QStringLiteral("0")};
    QString wanted = env.Request.Literal(0).trimmed();
    if (wanted.startsWith(u'`')) wanted.remove(0, 1); // "`ien" as the classic server accepts
    for (const TDivision& d : UserDivisions(env.Store, env.Session.Duz)) {
        if (d.Station == wanted || QString::number(d.Ien) == wanted) {
            env.Session.Division = d.Station;
            return {QStringLiteral("1")};
        }
    }
    return {QStringLiteral("0")};
}

// Division and time-out come from the session, because DivisionSet may have changed the one and
// SignOnSession may have filled in the other; the rest is read afresh from the user's record.
QStringList GetUserInfo(TCallEnv& env) {
    const TSessionState& s = env.Session;
    if (!s.SignedOn) return {QStringLiteral("0")};
    const auto user = FindUser(env.Store, s.Duz);
    if (!user) return {QStringLiteral("0")};
    return {QString::number(user->Duz),
            user->Name,
            user->StandardName,
            s.Division,
            user->Title,
            user->Service,
            user->Language,
            QString::number(s.TimeoutSeconds),
            user->Vpid};
}

// Answers "1" or throws ERefusal with the text for the user. The option must be readable,
// registered on this server and allowed to this user, in that order.
QStringList CreateContext(TCallEnv& env) {
    TSessionState& s = env.Session;
    bool scrambled = false;
    const QString raw = env.Request.Literal(0);
    const QString name = Unscrambled(raw, &scrambled).trimmed();
    const QString userName = s.UserName.isEmpty() ? QStringLiteral("(not signed on)") : s.UserName;
    // Cleared before any test, so a refused request leaves the session without a context rather
    // than in the earlier one.
    s.Context.clear();
    if (!scrambled)
        throw ERefusal(CoreText::NoAccessToOption(userName, raw.left(60)) +
                       QStringLiteral(" The option name was not scrambled."));
    // An empty name gives up the context. It succeeds even before sign-on, which is why it is
    // tested first.
    if (name.isEmpty()) return {QStringLiteral("1")};
    if (!s.SignedOn) throw ERefusal(CoreText::NoAccessToOption(userName, name.left(60)));
    if (!RegisteredContexts().contains(name))
        throw ERefusal(
            QStringLiteral("The option \"%1\" does not exist on this server. ").arg(name.left(60)) +
            CoreText::NoAccessToOption(userName, name.left(60)));
    if (!MayUseOption(env.Store, s.Duz, name))
        throw ERefusal(CoreText::NoAccessToOption(userName, name));
    s.Context = name;
    return {QStringLiteral("1")};
}

// Asks about the session's user unless the second parameter is a positive number, which names
// another user. Zero, negative or non-numeric text leaves the session's user in place.
QStringList HasKeyProc(TCallEnv& env) {
    qint64 duz = env.Session.Duz;
    bool ok = false;
    const qint64 other = env.Request.Literal(1).trimmed().toLongLong(&ok);
    if (ok && other > 0) duz = other;
    return {Bool(HasKey(env.Store, duz, env.Request.Literal(0)))};
}

// secrets holds zero-based parameter positions: {0} marks the first parameter as one that carries
// codes.
void Register(const char* name, TProcedureAccess access, TProcedureFn fn, QList<int> secrets = {}) {
    TProcedureDef def;
    def.Name = QString::fromLatin1(name);
    def.Access = access;
    def.Run = std::move(fn);
    def.SecretParams = std::move(secrets);
    RegisterProcedure(std::move(def));
}

} // namespace

namespace CoreText {
QString InvalidCodes() {
    return QStringLiteral("Not a valid ACCESS CODE/VERIFY CODE pair.");
}
QString ExpiredVerifyCode() {
    return QStringLiteral("VERIFY CODE must be changed before continued use.");
}
QString LockedOut() {
    return QStringLiteral("Sign-on is locked for a while after too many invalid attempts; try "
                          "again later.");
}
QString TooManyAttempts() {
    return QStringLiteral(
        "Too many invalid sign-on attempts on this connection; the connection must be closed.");
}
// Both values go into one arg call, so a "%2" inside the user name is kept as text and not
// replaced by the option.
QString NoAccessToOption(const QString& userName, const QString& option) {
    return QStringLiteral("User %1 does not have access to option \"%2\".").arg(userName, option);
}
} // namespace CoreText

// Resets everything an earlier user or a failed attempt left in the session, so a sign-on on a
// used connection starts afresh.
void SignOnSession(TCallEnv& env, const TUser& user) {
    TSessionState& s = env.Session;
    s.SignedOn = true;
    s.Duz = user.Duz;
    s.UserName = user.Name;
    s.Context.clear();
    s.PendingDuz = 0;
    s.FailedSignOns = 0;
    // Zero or a negative value in the user's record means the server's own idle time-out.
    s.TimeoutSeconds =
        user.TimeoutSeconds > 0 ? user.TimeoutSeconds : env.Server.Options().IdleTimeoutSeconds;
    const auto divisions = UserDivisions(env.Store, user.Duz);
    s.Division.clear();
    // A sole division is taken even when it is not marked as default. With several and no default
    // the division stays empty until DivisionSet chooses one.
    for (const TDivision& d : divisions)
        if (d.IsDefault || divisions.size() == 1) s.Division = d.Station;
}

// Procedures marked BeforeSignOn can be called by anyone connected, so those that need a user test
// the session themselves. "ZKS CVC" must be among them, because a user with an expired code is not
// yet signed on.
void RegisterCoreProcedures() {
    using A = TProcedureAccess;
    Register("QJN IM HERE", A::BeforeSignOn,
             [](TCallEnv&) { return QStringList{QStringLiteral("1")}; });
    Register("QJN GET BROKER INFO", A::BeforeSignOn, [](TCallEnv& env) {
        return QStringList{QString::number(env.Session.TimeoutSeconds)};
    });
    Register("QJN CREATE CONTEXT", A::BeforeSignOn, CreateContext);
    Register("ZKS SIGNON SETUP", A::BeforeSignOn, SignonSetup, {0});
    Register("ZKS INTRO MSG", A::BeforeSignOn, IntroMessage);
    Register("ZKS AV CODE", A::BeforeSignOn, AvCode, {0});
    Register("ZKS AV HELP", A::BeforeSignOn, AvHelp);
    Register("ZKS CVC", A::BeforeSignOn, ChangeVerifyCode, {0});
    Register("ZKS DIVISION GET", A::BeforeSignOn, DivisionGet);
    Register("ZKS DIVISION SET", A::BeforeSignOn, DivisionSet);
    Register("ZKS GET USER INFO", A::BeforeSignOn, GetUserInfo);
    Register("KXWU HASKEY", A::InContext, HasKeyProc);
    RegisterCcowProcedures();
}
