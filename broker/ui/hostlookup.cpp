/*
 * Turns a server name into address text through QHostInfo's background lookup; FId is both the
 * handle of the running lookup and the busy mark, with -1 for idle.
 */
#include "hostlookup.h"

#include "serverlist.h"

#include <QHostAddress>
#include <QHostInfo>

THostLookup::~THostLookup() {
    if (FId >= 0) QHostInfo::abortHostLookup(FId);
}

QString THostLookup::Start(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("No Name to Resolve!");
    if (FId >= 0) return QStringLiteral("Call in Progress");
    if (IsDottedIPv4(name)) return name;
    FName = name;
    FId = QHostInfo::lookupHost(name, this, &THostLookup::Done);
    return {};
}

void THostLookup::Abort() {
    if (FId < 0) return;
    QHostInfo::abortHostLookup(FId);
    FId = -1;
    emit Finished(FName, QStringLiteral("Abort!"));
}

void THostLookup::Done(const QHostInfo& info) {
    // An answer already on its way when Abort ran carries an id that no longer equals FId, so it
    // is dropped and the name is not reported twice.
    if (info.lookupId() != FId) return;
    FId = -1;
    QString result = QStringLiteral("Unknown!");
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() == QHostInfo::NoError && !addresses.isEmpty()) {
        result = addresses.first().toString();
        for (const QHostAddress& a : addresses) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                result = a.toString();
                break;
            }
        }
    }
    emit Finished(FName, result);
}

QString ServerAddressText(const QString& server, THostLookup& lookup) {
    if (IsAddressText(server)) return server;
    return lookup.Start(server);
}
