#pragma once
// The visit type of the Exit page's "EVX Data" group and the encounter fields it sets: the code
// filed with the encounter, the service category and the location. `SetVisitType` and
// `SetEClinic` are the two rules the completion and the note actions run; they read the codes and
// locations of the clinic's configuration and change only the fields they name. Pure functions.

#include "clinicconfig.h"

#include <QString>

// The checked radio button; None when no button is checked.
enum class TVisitType {
    None,
    PhoneSimple,      // "&simple"
    PhoneComplex,     // "co&mplex"
    InitialOffice,    // "i&nitial office"
    SubsequentOffice, // "subse&quent office"
    OrientationClass, // "&orientation class"
    LetterSent,       // "&letter sent"
};

// The encounter fields the two rules set.
struct TEncounterClass {
    QString VisitTypeCode;
    QString ServiceCategory = QStringLiteral("A");
    QString EncounterLocation;
};

// `VisitTypeCode` becomes the button's code ("0" when "Do not file data for this visit" is
// checked, empty for no button); the two telephone buttons make the category "T".
void SetVisitType(TEncounterClass& encounter, TVisitType type, bool doNotFile,
                  const TClinicConfiguration& clinic);

// Telephone and letter: `PhoneLocation` and "T"; any other: `FaceToFaceLocation` and "A"; then,
// with "Do not file data for this visit" checked, `NoFileLocation`.
void SetEClinic(TEncounterClass& encounter, TVisitType type, bool doNotFile,
                const TClinicConfiguration& clinic);
