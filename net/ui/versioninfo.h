#pragma once
// The program's version values and link time, as the about box and the splash screen show
// them. The values are compiled in from a header CMake generates and the link time is linked in
// with the program, so both describe the program this library is part of; any other file has
// none.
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
// When the running program was linked (UTC), from the object its link wrote
// (pellinor_stamp_link_time in CMake); invalid for a program linked without one.
QDateTime LinkDateTime();
