#pragma once
// The core part of the schema ("1-core"): users and their codes, keys, options and divisions,
// the access-code index and the server's own settings. The clinical part ("2-clinical") is
// migrated after it and may refer to users.duz.
//
// Register before the first TStore::Open.

#include <QByteArray>
#include <QString>

class TStore;

void RegisterCoreSchema();

// Values the server keeps in its database (table server_settings); empty when unset.
QString ServerSetting(TStore& store, const QString& name);
void SetServerSetting(TStore& store, const QString& name, const QString& value);

// The secret key of the access-code index, made once per database.
QByteArray AccessIndexKey(TStore& store);
