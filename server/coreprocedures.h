#pragma once
// The core's remote procedures: keep-alive, context creation, broker information and the
// sign-on procedures ("ZKS ..."), and "KXWU HASKEY". Their answers have the line layout the
// client's sign-on reads; server/README.md lists each one.

#include <QString>

struct TCallEnv;
struct TUser;

void RegisterCoreProcedures();

// Makes the session signed on as `user`: its default division, its time-out, no context yet.
void SignOnSession(TCallEnv& env, const TUser& user);

// Texts the procedures answer with (tests compare against them).
namespace CoreText {
QString InvalidCodes();
QString ExpiredVerifyCode();
QString TooManyAttempts();
QString LockedOut();
QString NoAccessToOption(const QString& userName, const QString& option);
} // namespace CoreText
