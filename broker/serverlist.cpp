/*
 * Reads, merges and extends the list of servers kept in the registry, and takes its lines apart.
 * ServerPairs and AddServerEntry deal in whole "server,port=user" lines, and ParseServerPair
 * splits such a line into its parts. The last two functions look only at the text they are given
 * and tell addresses from names.
 */
#include "serverlist.h"

#include "registry.h"

namespace {
const QString kDefaultEntry = QStringLiteral("BROKERSERVER,9200");
}

TServerEntry ParseServerPair(const QString& line) {
    TServerEntry e;
    const qsizetype equals = line.indexOf(u'=');
    // Cutting at "=" first keeps a comma in the user text out of the port: "ALPHA,9200=a,b" gives
    // "ALPHA", "9200" and "a,b".
    const QString name = equals < 0 ? line : line.left(equals);
    const qsizetype comma = name.indexOf(u',');
    e.Server = comma < 0 ? name : name.left(comma);
    if (comma >= 0) e.Port = name.mid(comma + 1);
    if (equals >= 0) e.SshUser = line.mid(equals + 1);
    return e;
}

QString ServerValueName(const QString& server, const QString& port) {
    return server + u',' + port;
}

QStringList ServerPairs() {
    QStringList pairs;
    for (const TRegistryRoot root : {TRegistryRoot::LocalMachine, TRegistryRoot::CurrentUser}) {
        for (const QString& line : ReadRegistryValueList(root, RegistryKey::Servers)) {
            // The single empty line stands for a missing key, not for a server.
            if (!line.isEmpty() && !pairs.contains(line)) pairs << line;
        }
    }
    if (pairs.isEmpty()) {
        WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Servers, kDefaultEntry,
                           QString());
        // This line has no "=", which ParseServerPair reads as an empty SSH user.
        pairs << kDefaultEntry;
    }
    return pairs;
}

QString AddServerEntry(const QString& server, const QString& port, const QString& sshUser) {
    WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Servers,
                       ServerValueName(server, port), sshUser);
    return ServerValueName(server, port) + u'=' + sshUser;
}

bool IsAddressText(const QString& server) {
    if (server.isEmpty()) return false;
    for (const QChar c : server) {
        const bool ok =
            c == u'.' || c == u':' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (!ok) return false;
    }
    return true;
}

bool IsDottedIPv4(const QString& name) {
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok, 10);
        // The length and first-digit tests refuse text that toInt would accept, such as "0001" or
        // "+12".
        if (!ok || part.isEmpty() || part.size() > 3 || n < 0 || n > 255 || !part[0].isDigit())
            return false;
    }
    return true;
}
