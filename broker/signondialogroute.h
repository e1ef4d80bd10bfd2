#pragma once
// The broker side of the interactive sign-on: the "ZKS SIGNON SETUP" call made for the dialog
// (with the security phrase or the workstation's user identity), the handling of the codes the
// user typed ("ZKS AV CODE"), the introductory text and the connection line of the notification
// window. The dialogs call these and only show what they answer.
//
// Codes are scrambled before they go into a parameter and are never kept, logged or put into
// a message. Broker errors propagate to the caller. User-interface thread only.

#include <QString>
#include <QStringList>

class TRPCBroker;

// The signed-on operating-system user as text: the security identifier on Windows, the user
// number and name elsewhere ("1000 alice"); empty when it cannot be read.
QString WorkstationIdentity();
// Parameter 0 of the dialog's setup call: "-35^" + scrambled security phrase, or the scrambled
// workstation identity.
QString SignonSetupParameter(const TRPCBroker& broker);

struct TSignonSetup {
    bool ShowDialog = true;
    // The server had signed the workstation's user on already; the user details are fetched.
    bool SignedOnAlready = false;
    QString Server, Volume, Uci, Port;
};
// Calls the setup for the dialog. A recorded broker error (quiet broker) still shows the dialog.
// When the server says the user is signed on already, no dialog is needed and the sign-on is
// complete (the user details are read).
TSignonSetup PrepareSignonDialog(TRPCBroker& broker);

// "ZKS INTRO MSG" as one text, lines joined with line feeds.
QString IntroText(TRPCBroker& broker);

enum class TSignonOutcome {
    SignedOn,         // line 1 is a user number
    Refused,          // line 2 "1": the server refused, Message says why
    MustChangeVerify, // line 3 "1": the verify code has expired
    Invalid,          // anything else, Message is line 4
};

struct TSignonAnswer {
    TSignonOutcome Outcome = TSignonOutcome::Invalid;
    QString Message;
    QStringList PostSignonText; // lines 7 .. 6+N
};

// Both codes typed into the access box ("ACCESS;VERIFY") with the verify box empty are split.
void SplitCombinedCodes(QString* access, QString* verify);
// Sends the codes (scrambled) with "ZKS AV CODE"; on success LogIn.DUZ is the user number.
TSignonAnswer SubmitCodes(TRPCBroker& broker, const QString& access, const QString& verify);

// The notification window's connection line; empty when there is no single-sign-on name.
QString SignonConnectionText(const TRPCBroker& broker);
