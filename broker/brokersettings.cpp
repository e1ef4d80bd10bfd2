/*
 * Applies the stored code page and scramble table settings to the process at start.
 */
#include "brokersettings.h"

#include "ansicodec.h"
#include "exceptions.h"
#include "registry.h"
#include "scrambler.h"

void LoadBrokerSettings() {
    const QString page = ReadRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                                           QStringLiteral("CodePage"));
    const TAnsiCodec codec(page.isEmpty() ? QStringLiteral("windows-1252") : page);
    // Checked before SetWire, so an unsupported name leaves the current codec in place and the
    // scramble table is not loaded.
    if (!codec.IsValid())
        throw Exception(
            QStringLiteral("The broker cannot start: the code page \"%1\" is not supported "
                           "(use windows-1252 or iso-8859-1).")
                .arg(page));
    TAnsiCodec::SetWire(codec);
    LoadScrambleTableFromSettings();
}
