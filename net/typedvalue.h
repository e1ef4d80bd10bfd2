#pragma once
// A call's parameter before it becomes a broker parameter: a kind code with its payload. The
// codes are the ones the call layer has always used; kinds it cannot pass are still
// representable so that passing one reports the error instead of failing to compile.

#include <QString>
#include <QStringList>
#include <cstdint>

class TParamRecord;

// Offered by objects that fill a broker parameter themselves.
class IParamFiller {
public:
    virtual ~IParamFiller() = default;
    virtual void FillParam(TParamRecord& param) = 0;
};

enum class ValueKind : int {
    Integer = 0,
    Boolean = 1,
    Char = 2,
    Extended = 3,
    String = 4,
    Pointer = 5,
    PChar = 6,
    Object = 7,
    Class = 8,
    WideChar = 9,
    PWideChar = 10,
    AnsiString = 11,
    Currency = 12,
    Variant = 13,
    Interface = 14,
    WideString = 15,
    Int64 = 16,
    UnicodeString = 17,
};

struct TypedValue {
    ValueKind Kind = ValueKind::UnicodeString;
    std::int64_t Int = 0;
    double Real = 0;
    bool Bool = false;
    QString Text;
    QStringList Lines;
    bool IsStringList = false;
    const void* Pointer = nullptr;
    IParamFiller* Filler = nullptr;

    TypedValue(int v)
        : Kind(ValueKind::Integer)
        , Int(v) {}
    TypedValue(std::int64_t v)
        : Kind(ValueKind::Int64)
        , Int(v) {}
    TypedValue(bool v)
        : Kind(ValueKind::Boolean)
        , Bool(v) {}
    TypedValue(double v)
        : Kind(ValueKind::Extended)
        , Real(v) {}
    TypedValue(const QString& v)
        : Kind(ValueKind::UnicodeString)
        , Text(v) {}
    TypedValue(const char16_t* v)
        : Kind(ValueKind::UnicodeString)
        , Text(QString::fromUtf16(v)) {}
    // A null pointer: "this procedure takes no parameters".
    TypedValue(std::nullptr_t)
        : Kind(ValueKind::Pointer) {}
    // A string list: a list parameter with subscripts "1", "2", ...
    TypedValue(const QStringList& lines)
        : Kind(ValueKind::Object)
        , Lines(lines)
        , IsStringList(true) {}

    static TypedValue AnsiChar(char c);
    static TypedValue Wide(QChar c);
    static TypedValue PointerValue(const void* p);
    static TypedValue ObjectValue(IParamFiller* filler);
    static TypedValue InterfaceValue(IParamFiller* filler);
    // A value of a kind with no payload the call layer reads (for the kinds it refuses).
    static TypedValue OfKind(ValueKind kind);

private:
    TypedValue() = default;
};

using TypedValues = QList<TypedValue>;
