#pragma once
// The workstation settings the broker keeps in the registry, on QSettings: the local-machine
// root is the system scope, the current-user root the user scope, with the same key paths
// ("Software\Halden\Broker"). On Windows this is the real registry; elsewhere INI files that
// tests point at a temporary folder with QSettings::setPath.
//
// Keys that cannot be opened read as empty and are silently not written.

#include <QString>
#include <QStringList>

enum class TRegistryRoot { LocalMachine, CurrentUser };

namespace RegistryKey {
inline const QString Broker = QStringLiteral("Software\\Halden\\Broker");
inline const QString Servers = QStringLiteral("Software\\Halden\\Broker\\Servers");
inline const QString Signon = QStringLiteral("Software\\Halden\\Signon");
inline const QString Iam = QStringLiteral("Software\\Halden\\Common\\IAM");
} // namespace RegistryKey

QString ReadRegistryValue(TRegistryRoot root, const QString& key, const QString& name);
void WriteRegistryValue(TRegistryRoot root, const QString& key, const QString& name,
                        const QString& text);
void DeleteRegistryValue(TRegistryRoot root, const QString& key, const QString& name);
// Reads; an empty result writes `defaultValue` back and returns it.
QString ReadRegistryValueOrDefault(TRegistryRoot root, const QString& key, const QString& name,
                                   const QString& defaultValue);
// "name=data" per value; a single empty line when the key does not exist.
QStringList ReadRegistryValueList(TRegistryRoot root, const QString& key);
