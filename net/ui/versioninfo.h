#pragma once
// The program's version values and build time, as the about box and the splash screen show
// them. They are compiled in from a header CMake generates, so they describe the program this
// library is linked into; any other file has none.
//
// Keys: "FileVersion", "ProductVersion", "CompanyName", "ProductName", "FileDescription",
// "Comments", "LegalCopyright", "InternalName", "OriginalFilename". Stateless; any thread.

#include <QDateTime>
#include <QString>

// The value of `key` for the file at `path`: the compiled-in value when `path` is the running
// program, else empty; empty for an unknown key.
QString VersionValue(const QString& path, const QString& key);
// The compiled-in value of `key`, whatever the file.
QString ProgramVersionValue(const QString& key);
// When the program was built (UTC).
QDateTime BuildDateTime();
