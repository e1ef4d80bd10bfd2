/*
 * Splits the server's caret-separated address and phone lines into fields and builds the label
 * texts from them. ReadAddress and ReadPhones have to run first, since the text methods work from
 * whatever the fields hold at the time of the call and store nothing themselves.
 */
#include "contactinfo.h"

#include "kxfn.h"

#include <QStringList>

namespace {

QString TrimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

} // namespace

void TContactInfo::ReadAddress(const QString& line) {
    const auto p = [&](int n) { return PieceAt(line, u'^', n); };
    Street1 = p(1);
    Street2 = p(2);
    Street3 = p(3);
    City = p(4);
    State = p(5);
    PostalCode = p(6);
    BadAddress = p(7) == u"1";
    TemporaryAddress = p(8) == u".121";
}

void TContactInfo::ReadPhones(const QString& line) {
    HomePhone = PieceAt(line, u'^', 1);
    WorkPhone = PieceAt(line, u'^', 2);
}

QString TContactInfo::CityLine() const {
    if (City.isEmpty() && State.isEmpty() && PostalCode.isEmpty()) return QString();
    return City + QStringLiteral(",  ") + State + QStringLiteral("  ") + PostalCode + u' ';
}

QString TContactInfo::AddressLine(int index) const {
    // The blank added to each street line makes an empty street " " and not an empty text, so the
    // tests below look at the fields.
    QStringList lines{Street1 + u' ', Street2 + u' ', Street3 + u' ', CityLine()};
    // An empty second street line lets the third move up, and then the city line.
    if (Street2.isEmpty()) {
        lines = {lines[0], lines[2], lines[3], QString()};
        // The list was already shifted once, so lines[2] is the city line here. With only Street1
        // filled the result is street, city line and two empty texts.
        if (Street3.isEmpty()) lines = {lines[0], lines[2], QString(), QString()};
    }
    return index >= 0 && index < lines.size() ? lines[index] : QString();
}

QString TContactInfo::GroupCaption() const {
    return TemporaryAddress ? QStringLiteral("TEMPORARY address:")
                            : QStringLiteral("Official Contact Information");
}

QString TContactInfo::NewPatientInstructionLine() const {
    return TrimmedRight(HomePhoneText()) + QStringLiteral(";  ") + TrimmedRight(WorkPhoneText());
}
