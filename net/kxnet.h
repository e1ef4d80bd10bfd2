#pragma once
// The call layer: the one broker connection of the process, typed remote calls with a bounded
// history, and the start-up connection (command line, server choice, sign-on, context).
//
// Everything runs on the user-interface thread, one call at a time. The broker belongs to the
// application object (it is freed with it, or by ShutdownCallLayer). Broker failures reach the
// caller as EBrokerError, except a lost connection, which shows "Server Error" and asks the
// application to terminate.

#include "callhistory.h"
#include "typedvalue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TRPCBroker;

// The shared broker, created on first need with the layer's settings.
TRPCBroker& ProvideBroker();
// The broker when it exists, else nullptr.
TRPCBroker* SharedBroker();

void SetParam(const QString& procedure, const TypedValues& values);
// Runs the prepared call and records it; results go to `destination` when given, else to the
// broker's Results (which large answers should be read from: no string per line).
void CallBroker(QStringList* destination = nullptr);
void CallRemote(const QString& procedure, const TypedValues& values);
QString CallRemoteLine(const QString& procedure, const TypedValues& values);
bool OpenContext(const QString& name);
bool RestoreContext(const QString& name);

// The switches the call layer reads from the command line (without the program's path).
// Names ignore case; a value is the text between the first "=" and the next one.
struct TConnectArguments {
    bool Debug = false;
    bool ShowCallNames = false;
    QString Server;
    QString Port;
};
TConnectArguments ParseConnectArguments(const QStringList& arguments);
// The port text as a number; 9200 when it is not a decimal number.
int PortNumber(const QString& portText);

// Reads the command line (without the program's path), chooses the server when it names none,
// connects, signs on and opens `context`.
bool ConnectBroker(const QString& context, const QStringList& arguments);
bool ConnectBroker(const QString& context); // the application's own arguments

QString BaseContext();
QString ActiveContext();
bool ShowCallNames();

// History, for the call history window.
int CallHistoryCount();
void CopyCallHistoryEntry(int index, QStringList& target);
int CallHistoryCapacity();
void SetCallHistoryCapacity(int capacity);

// What the desktop plugs in.
struct TServerChoice {
    QString Server;
    QString Port;
    QString SshUser;
};
// Asked when the command line lacks the server or the port; nullopt means the user cancelled.
void SetServerChooser(std::function<std::optional<TServerChoice>()> chooser);
// Told each procedure name before its call and the empty text after it (with "SHOWRPCS").
void SetCallNameListener(std::function<void(const QString&)> listener);
// Asked to end the program after a lost connection (default: quit the application's loop).
void SetTerminationHandler(std::function<void()> handler);
bool TerminationRequested();
// Asks the program to end as after a lost connection (the handler, else the loop quits).
void RequestTermination();

// Frees the broker and empties the history and the contexts, as at program end.
void ShutdownCallLayer();
