/*
 * Builds the parameter values that the header's public constructors do not cover, each starting
 * from the private default constructor and setting a kind with at most one payload field.
 */
#include "typedvalue.h"

#include "ansicodec.h"

TypedValue TypedValue::AnsiChar(char c) {
    TypedValue v;
    v.Kind = ValueKind::Char;
    // A zero byte gives empty text, not a string holding a null character.
    v.Text = c == 0 ? QString() : TAnsiCodec::Wire().Decode(QByteArrayView(&c, 1));
    return v;
}

TypedValue TypedValue::Wide(QChar c) {
    TypedValue v;
    v.Kind = ValueKind::WideChar;
    v.Text = c.isNull() ? QString() : QString(c);
    return v;
}

TypedValue TypedValue::PointerValue(const void* p) {
    TypedValue v;
    v.Kind = ValueKind::Pointer;
    v.Pointer = p;
    return v;
}

TypedValue TypedValue::ObjectValue(IParamFiller* filler) {
    TypedValue v;
    v.Kind = ValueKind::Object;
    v.Filler = filler;
    return v;
}

TypedValue TypedValue::InterfaceValue(IParamFiller* filler) {
    TypedValue v;
    v.Kind = ValueKind::Interface;
    v.Filler = filler;
    return v;
}

TypedValue TypedValue::OfKind(ValueKind kind) {
    TypedValue v;
    v.Kind = kind;
    return v;
}
