#pragma once
// Finds where the request at the start of the session's buffer ends, reading each byte once
// however the bytes arrive. It walks the request's elements (header, name, parameters, list
// pairs) by their lengths and keeps its place after the last complete element, so a request
// drip-fed one byte per receive costs what it costs in one piece; a 0x04 inside a value is
// skipped with the value. The request itself is then read once, whole, by Wire::ParseRequest.
//
// The grammar is the one Wire::ParseRequest reads: Complete here means ParseRequest reads the
// same bytes as one whole request, Invalid means it reads them as no request.

#include <QByteArrayView>
#include <QtGlobal>

class TRequestFrame {
public:
    enum class TStatus { NeedMore, Complete, Invalid };

    // Goes on from where the last call stopped; `bytes` is the whole buffer, starting at the
    // request (the same bytes as before, maybe more).
    TStatus Scan(QByteArrayView bytes);
    // Complete: the request's length, its final 0x04 included.
    qsizetype End() const { return FPos; }
    // Starts over for the next request.
    void Reset();
    // Bytes looked at since the start (a measure of the reading work, for tests).
    qint64 Examined() const { return FExamined; }

private:
    enum class TPhase {
        Tag,       // "[QJN]1", the kind, the count width and two fixed characters
        Version,   // calls only: one length byte and the text
        Name,      // one length byte and the text
        Section,   // 0x04 (commands only) or "5"
        ParamType, // 0x04 ends the request, else the type code
        Value,     // literal, reference or stream: a counted text, then "f"
        Subscript, // list pair: a counted subscript; empty and followed by "f" ends the list
        PairValue, // a counted value, then "t" (another pair) or "f" (the end of the list)
        EmptyEnd,  // empty parameter: "f"
        Done,
        Failed,
    };
    // A counted text of `FWidth` digits and that many bytes at FPos: its total length, or -1 when
    // it is not all here yet, or -2 when the count is not a number.
    qsizetype CountedText(QByteArrayView bytes);
    TStatus Step(QByteArrayView bytes);

    TPhase FPhase = TPhase::Tag;
    qsizetype FPos = 0;
    int FWidth = 3;
    bool FCall = false;
    qsizetype FCounted = -1; // the counted text at FPos: its size once its count is read
    qint64 FExamined = 0;
};
