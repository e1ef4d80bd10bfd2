#pragma once
// The single-sign-on procedures. "ZKS ESSO VALIDATE" signs the session on with a token from the
// identity service (a signed SAML 2 assertion, see ssoassertion.h) when the identity's secid is
// bound to a user; "ZKS IAM BIND USER" binds the identity of a verified token that found no user
// to the user who then signed on with codes on the same connection. Bindings live in the
// iam_bindings table; --iam-user names more, which come first.
//
// Registered once at start with the server's options (certificate, audience, bind credential).

struct TServerOptions;

void RegisterSsoProcedures(const TServerOptions& options);
