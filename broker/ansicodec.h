#pragma once
// Converts between the program's Unicode text and the single-byte code page the broker
// connection carries. One character is one byte on the wire: a character the code page cannot
// represent is sent as "?", so lengths counted in characters equal lengths in bytes.
//
// Thread-safe: instances are immutable after construction.

#include <QByteArray>
#include <QString>
#include <array>

class TAnsiCodec {
public:
    // `codePage` names the page: "windows-1252" (the default) or "iso-8859-1" ("latin1").
    // Returns false from IsValid() for any other name.
    explicit TAnsiCodec(const QString& codePage = QStringLiteral("windows-1252"));

    bool IsValid() const { return FValid; }
    QString Name() const { return FName; }

    QByteArray Encode(QStringView text) const;
    QString Decode(QByteArrayView bytes) const;
    // Number of wire characters `text` becomes (code points, surrogate pairs counting once).
    static qsizetype CharCount(QStringView text);

    // The process-wide codec the broker uses; set once at start from the settings, before any
    // connection exists.
    static const TAnsiCodec& Wire();
    static void SetWire(const TAnsiCodec& codec);

private:
    char EncodeOne(char32_t cp) const;

    QString FName;
    bool FValid = false;
    std::array<char16_t, 256> FToUnicode{};
};
