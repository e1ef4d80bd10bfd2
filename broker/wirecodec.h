#pragma once
// The broker's message formats, in both directions: the client builds call and command
// messages and reads responses; the reference server reads requests and builds responses.
// Text is converted with the wire codec (TAnsiCodec::Wire()); every length counts characters.
//
// Building raises `Exception` when a value or a name is too long for its length prefix;
// nothing is half-built. Parsing never throws: malformed input yields a status.

#include "params.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace Wire {

constexpr char EndOfMessage = '\x04';
constexpr char ServerErrorMark = '\x18';
constexpr char EmptyListValue = '\x01';
constexpr int CountWidth = 3;
// The longest value a CountWidth-digit count can carry (a literal parameter, say).
constexpr qsizetype MaxLPackLength = 999;

// Length as exactly `width` decimal digits, then the bytes.
QByteArray LPack(const QByteArray& value, int width = CountWidth);
// One length byte (0-255), then the bytes.
QByteArray SPack(const QByteArray& value);

// One remote procedure call. Empty values inside list parameters are replaced by 0x01 in
// `params` itself, as they are sent.
QByteArray BuildCallMessage(const QString& name, const QString& version, TParams& params);
// The same into `out`, replacing what it held and keeping its memory; on a failure `out` is
// left unspecified.
void BuildCallMessage(QByteArray& out, const QString& name, const QString& version,
                      TParams& params);
QByteArray BuildConnectMessage(const QString& localAddress, const QString& localName);
QByteArray BuildGoodbyeMessage();

// A response: both segments (cut to 255 characters), the data, 0x04.
QByteArray BuildResponse(const QString& security, const QString& application, const QString& data);

// A request as the server reads it.
struct TWireParam {
    TParamType Type = TParamType::literal;
    QString Value;
    std::vector<std::pair<QString, QString>> Pairs; // list and global
};

struct TWireRequest {
    bool IsCommand = false; // "[QJN]10": connect or goodbye
    QString Version;        // calls only
    QString Name;           // procedure name or command word
    std::vector<TWireParam> Params;
};

enum class TParseStatus { Complete, NeedMore, Invalid };

struct TParseResult {
    TParseStatus Status = TParseStatus::NeedMore;
    qsizetype Consumed = 0; // bytes of the message, 0x04 included, when Complete
    TWireRequest Request;
    QString Error; // why, when Invalid
};

// Reads one request from the start of `bytes`. A message that is well formed so far but
// ends early is NeedMore; anything else that is not a request is Invalid.
TParseResult ParseRequest(QByteArrayView bytes);

} // namespace Wire
