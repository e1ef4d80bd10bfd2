#pragma once
// The servers a workstation can connect to: the local-machine and current-user lists of
// "Software\Halden\Broker\Servers" merged without duplicates, each line "server,port=ssh user".
// When both lists are empty the current-user entry "BROKERSERVER,9200" is written and used.
//
// Reads and writes the registry stand-in (registry.h); user-interface thread only.

#include <QString>
#include <QStringList>

struct TServerEntry {
    QString Server;
    QString Port;
    QString SshUser;
};

// Server: the text before the first ","; port: between that "," and the first "="; SSH user:
// the text after the first "=". Missing parts read as empty text.
TServerEntry ParseServerPair(const QString& line);
// The registry value name of an entry: server "," port.
QString ServerValueName(const QString& server, const QString& port);

// The merged list, local-machine entries first; writes the default entry when both are empty.
QStringList ServerPairs();
// Appends a current-user entry (as the add-server dialog does) and returns its line.
QString AddServerEntry(const QString& server, const QString& port, const QString& sshUser);

// True when `server` is already an address: only ".", decimal digits, ":" and "A"-"F".
bool IsAddressText(const QString& server);
// True for a dotted IPv4 address, which needs no lookup.
bool IsDottedIPv4(const QString& name);
