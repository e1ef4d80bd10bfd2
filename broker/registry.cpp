/*
 * Reads, writes, deletes and lists named text values under a key path through QSettings. Each
 * operation gets its own short-lived settings object from Open, already positioned at the key, so
 * no state is kept between calls. The read with a default combines the plain read and write.
 */
#include "registry.h"

#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings> Open(TRegistryRoot root, const QString& key) {
#ifdef Q_OS_WIN
    const QString hive = root == TRegistryRoot::LocalMachine
                             ? QStringLiteral("HKEY_LOCAL_MACHINE\\")
                             : QStringLiteral("HKEY_CURRENT_USER\\");
    return std::make_unique<QSettings>(hive + key, QSettings::NativeFormat);
#else
    const auto scope =
        root == TRegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
    auto settings = std::make_unique<QSettings>(
        QSettings::IniFormat, scope, QStringLiteral("Halden"), QStringLiteral("Registry"));
    // QSettings separates groups with a slash, so Software\Halden\Broker becomes
    // Software/Halden/Broker; the group stays open, which lets callers pass bare value names.
    settings->beginGroup(QString(key).replace(u'\\', u'/'));
    return settings;
#endif
}

} // namespace

QString ReadRegistryValue(TRegistryRoot root, const QString& key, const QString& name) {
    return Open(root, key)->value(name).toString();
}

void WriteRegistryValue(TRegistryRoot root, const QString& key, const QString& name,
                        const QString& text) {
    auto settings = Open(root, key);
    if (!settings->isWritable()) return;
    settings->setValue(name, text);
    settings->sync();
}

void DeleteRegistryValue(TRegistryRoot root, const QString& key, const QString& name) {
    auto settings = Open(root, key);
    if (!settings->isWritable()) return;
    settings->remove(name);
    settings->sync();
}

QString ReadRegistryValueOrDefault(TRegistryRoot root, const QString& key, const QString& name,
                                   const QString& defaultValue) {
    const QString value = ReadRegistryValue(root, key, name);
    // A value stored as empty text counts as missing too; the default is returned even when the
    // write back is skipped.
    if (!value.isEmpty()) return value;
    WriteRegistryValue(root, key, name, defaultValue);
    return defaultValue;
}

QStringList ReadRegistryValueList(TRegistryRoot root, const QString& key) {
    auto settings = Open(root, key);
    // Lists only values directly under the key: those of Broker\Servers do not appear for Broker.
    const QStringList names = settings->childKeys();
    if (names.isEmpty()) return {QString()};
    QStringList lines;
    for (const QString& name : names)
        lines << name + u'=' + settings->value(name).toString();
    return lines;
}
