#pragma once
// The shared clinical context on the server: "ZKS GET CCOW TOKEN" issues a login token for the
// signed-on user, which another application on the workstation presents to "ZKS AV CODE" (in
// place of the scrambled codes) to sign on as that user without codes; "ZKS CCOW VAULT PARAM"
// gives the passcode applications join the context manager with (--ccow-passcode).
//
// A token is random (256 bits), valid once and for --ccow-token-seconds; the store keeps only
// its SHA-256 hash. Tokens are never journaled or logged.

#include <QString>
#include <optional>

class TStore;

void RegisterCcowSchema();
void RegisterCcowProcedures();

// True when the text has a login token's form. Tokens start with "~", which no scrambled text
// does (its first character is a row marker from " " to "3").
bool IsLoginHandle(const QString& text);
// Takes the token out of the store: the user it was issued to, when it was still valid. Runs
// in its own write transaction.
std::optional<qint64> ConsumeLoginHandle(TStore& store, const QString& token);
