/*
 * Translates the chosen visit type into an encounter's code, category and location, using the
 * clinic's configuration. Both setters share one telephone test and apply "do not file" last, so
 * it overrides the choice made before it.
 */
#include "visittype.h"

namespace {

bool ByTelephone(TVisitType type) {
    return type == TVisitType::PhoneSimple || type == TVisitType::PhoneComplex;
}

QString CodeOf(TVisitType type, const TClinicConfiguration& c) {
    switch (type) {
    case TVisitType::PhoneSimple:
        return c.PhoneSimpleCode;
    case TVisitType::PhoneComplex:
        return c.PhoneComplexCode;
    case TVisitType::InitialOffice:
        return c.InitialOfficeCode;
    case TVisitType::SubsequentOffice:
        return c.SubsequentOfficeCode;
    case TVisitType::OrientationClass:
        return c.OrientationClassCode;
    case TVisitType::LetterSent:
        return c.LetterSentCode;
    case TVisitType::None:
        break;
    }
    return {};
}

} // namespace

void SetVisitType(TEncounterClass& encounter, TVisitType type, bool doNotFile,
                  const TClinicConfiguration& clinic) {
    encounter.VisitTypeCode = CodeOf(type, clinic);
    // Other types leave the category as it was; only SetEClinic puts it back to "A".
    if (ByTelephone(type)) encounter.ServiceCategory = QStringLiteral("T");
    // Replaces the code alone: a telephone visit that is not filed still has category "T".
    if (doNotFile) encounter.VisitTypeCode = QStringLiteral("0");
}

void SetEClinic(TEncounterClass& encounter, TVisitType type, bool doNotFile,
                const TClinicConfiguration& clinic) {
    if (ByTelephone(type) || type == TVisitType::LetterSent) {
        encounter.EncounterLocation = clinic.PhoneLocation;
        encounter.ServiceCategory = QStringLiteral("T");
    } else {
        encounter.EncounterLocation = clinic.FaceToFaceLocation;
        encounter.ServiceCategory = QStringLiteral("A");
    }
    // The category chosen above stays, even though the location is replaced.
    if (doNotFile) encounter.EncounterLocation = clinic.NoFileLocation;
}
