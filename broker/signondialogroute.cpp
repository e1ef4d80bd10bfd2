/*
 * Makes the broker calls a sign-on dialog needs and turns the reply lines into small result
 * structures. Requests go through Run, which fills in the broker's procedure and parameters,
 * calls, and returns the reply as lines; Line then picks out fields by number. The setup call may
 * complete the sign-on by itself; otherwise the typed codes are submitted and the reply is sorted
 * into an outcome, with the user number stored in the broker on success.
 */
#include "signondialogroute.h"

#include "rpcbroker.h"
#include "scrambler.h"
#include "signon.h"

#ifdef Q_OS_WIN
#include <sddl.h>
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Numbers count from 1, and a missing line reads as empty, so a short reply gives blank fields
// instead of an index out of range.
QString Line(const QStringList& lines, int n) {
    return n >= 1 && n <= lines.size() ? lines[n - 1] : QString();
}

QStringList Run(TRPCBroker& b, const QString& procedure, const QStringList& literals = {}) {
    b.RemoteProcedure = procedure;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        b.Param[int(i)].PType = TParamType::literal;
        b.Param[int(i)].Value = literals[i];
    }
    b.Call();
    return b.Results.toStringList();
}

#ifdef Q_OS_WIN
// The thread's token, or the process token when the thread has none.
QString TokenUserSid() {
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    QString text;
    DWORD size = 0;
    // This call passes no buffer and is expected to fail; it only reports how many bytes the user
    // record needs.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size > 0) {
        QByteArray buffer(int(size), Qt::Uninitialized);
        if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            LPWSTR sid = nullptr;
            // The identifier lies inside buffer, so it must be converted while buffer still
            // exists.
            if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                       &sid)) {
                text = QString::fromWCharArray(sid);
                LocalFree(sid);
            }
        }
    }
    CloseHandle(token);
    return text;
}
#endif

} // namespace

QString WorkstationIdentity() {
#ifdef Q_OS_WIN
    return TokenUserSid();
#else
    const uid_t uid = geteuid();
    QString name;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // An unknown user number gives 0 with found still null, hence both tests; the bare number is
    // then returned.
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    return name.isEmpty() ? QString::number(uid) : QString::number(uid) + u' ' + name;
#endif
}

QString SignonSetupParameter(const TRPCBroker& b) {
    if (!b.SecurityPhrase.isEmpty()) return QStringLiteral("-35^") + ScrambleText(b.SecurityPhrase);
    return ScrambleText(WorkstationIdentity());
}

TSignonSetup PrepareSignonDialog(TRPCBroker& b) {
    TSignonSetup setup;
    const QStringList a =
        Run(b, QStringLiteral("ZKS SIGNON SETUP"), {SignonSetupParameter(b), QStringLiteral("1")});
    if (!b.RPCBError.isEmpty()) return setup;
    setup.Server = Line(a, 1);
    setup.Volume = Line(a, 2);
    setup.Uci = Line(a, 3);
    setup.Port = QString::number(b.ListenerPort());
    if (ReadSignonSetup(b, a)) {
        // Signed on without asking, as the other routes are.
        setup.ShowDialog = false;
        setup.SignedOnAlready = true;
    }
    return setup;
}

QString IntroText(TRPCBroker& b) {
    return Run(b, QStringLiteral("ZKS INTRO MSG")).join(u'\n');
}

// Only the first semicolon divides: "A;B;C" becomes "A" and "B;C". Without a semicolon, or with
// the verify box filled, both texts stay as they are.
void SplitCombinedCodes(QString* access, QString* verify) {
    const qsizetype semi = access->indexOf(u';');
    if (!verify->isEmpty() || semi < 0) return;
    *verify = access->mid(semi + 1);
    access->truncate(semi);
}

TSignonAnswer SubmitCodes(TRPCBroker& b, const QString& access, const QString& verify) {
    const QStringList a =
        Run(b, QStringLiteral("ZKS AV CODE"), {ScrambleText(access + u';' + verify)});
    TSignonAnswer answer;
    answer.Message = Line(a, 4);
    const int count = Line(a, 6).trimmed().toInt();
    for (int i = 0; i < count && 7 + i <= a.size(); ++i)
        answer.PostSignonText << Line(a, 7 + i);
    // The order matters: a refusal wins over an expired verify code, and both win over a user
    // number, so DUZ is set only when neither flag is "1".
    if (Line(a, 2) == u"1")
        answer.Outcome = TSignonOutcome::Refused;
    else if (Line(a, 3) == u"1")
        answer.Outcome = TSignonOutcome::MustChangeVerify;
    else if (!Line(a, 1).isEmpty() && Line(a, 1) != u"0") {
        answer.Outcome = TSignonOutcome::SignedOn;
        b.LogIn.DUZ = Line(a, 1);
    }
    return answer;
}

QString SignonConnectionText(const TRPCBroker& b) {
    if (b.SSOiLogonName.isEmpty()) return {};
    const QString kind = b.IPsecSecurity == 1   ? QStringLiteral("a secure connection to ")
                         : b.IPsecSecurity == 2 ? QStringLiteral("an encrypted connection to ")
                                                : QStringLiteral("a connection to ");
    return b.SSOiLogonName + QStringLiteral(" has ") + kind + b.LogIn.DomainName +
           QStringLiteral(" using ") +
           (b.IPprotocol == 6 ? QStringLiteral("IPv6.") : QStringLiteral("IPv4."));
}
