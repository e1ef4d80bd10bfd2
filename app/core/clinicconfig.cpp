#include "clinicconfig.h"

#include "integertext.h"
#include "kxfn.h"

namespace {

// A reply with fewer lines reads as empty text here, so Read needs no length checks of its own.
QString Line(const QStringList& lines, int n) {
    return n < lines.size() ? lines[n] : QString();
}

// An order item of "0" means none is configured.
QString OrderItem(const QString& value) {
    return value == u"0" ? QString() : value;
}

} // namespace

std::optional<TClinicConfiguration> TClinicConfiguration::Read(const QStringList& lines) {
    const QString l1 = Line(lines, 0), l2 = Line(lines, 1), l3 = Line(lines, 2),
                  l4 = Line(lines, 3);
    if (l1 == QString(17, u'^') || PieceAt(l2, u'^', 5).isEmpty()) return std::nullopt;
    const auto p = [](const QString& line, int n) { return PieceAt(line, u'^', n); };

    TClinicConfiguration c;
    c.ClinicName = p(l1, 1);
    c.IntakeNoteTitle = p(l1, 4);
    c.InterimNoteTitle = p(l1, 5);
    c.DischargeNoteTitle = p(l1, 6);
    c.PhoneSimpleCode = p(l1, 7);
    c.SubsequentOfficeCode = p(l1, 8);
    c.PhoneComplexCode = p(l1, 9);
    c.OrientationClassCode = p(l1, 10);
    c.InitialOfficeCode = p(l1, 11);
    // Only the value 1 lets ConsultService be filled further down; the fallback 999 leaves it
    // empty.
    c.ConsultEnabled = IntegerOr(p(l1, 12), 999);
    c.EncounterEnabled = p(l1, 13) == u"1";
    c.LetterSentCode = p(l1, 14);
    c.LetterSiteAddress1 = p(l1, 16);
    c.LetterSiteAddress2 = p(l1, 17);
    c.LetterSiteAddress3 = p(l1, 18);

    c.LetterSignerName = p(l2, 1);
    c.LetterSignerTitle = p(l2, 2);
    c.LetterClinicName = p(l2, 3);
    c.LetterPhone = PieceAt(p(l2, 4), u'|', 1);
    c.LetterFax = PieceAt(p(l2, 4), u'|', 2);
    c.LetterHeading = p(l2, 5);
    c.DefaultPillStrength = TextToNumberOr(p(l2, 6), 5);
    c.AppointmentTimeEnabled = p(l2, 7) == u"1";
    // Piece 7 is read twice: "1" gives enabled and mode 1, while "2" gives mode 2 with
    // AppointmentTimeEnabled false.
    c.AppointmentTimeMode = IntegerOr(p(l2, 7), 0);
    c.LetterTollFree = p(l2, 8);

    c.FaceToFaceLocation = PieceAt(p(l3, 1), u'|', 1);
    c.PhoneLocation = PieceAt(p(l3, 1), u'|', 2);
    c.NoFileLocation = c.EncounterEnabled ? PieceAt(p(l3, 1), u'|', 3) : c.FaceToFaceLocation;
    c.InrOrderItem = OrderItem(PieceAt(p(l3, 2), u'|', 1));
    c.CbcOrderItem = OrderItem(PieceAt(p(l3, 2), u'|', 2));
    c.EncounterExtra = p(l3, 5);
    if (c.ConsultEnabled == 1) c.ConsultService = p(l3, 6);
    c.ReportFolder = p(l3, 8);
    c.AutoPrimaryCode = p(l3, 9);
    c.AutoPrimaryText = p(l3, 10);
    c.FICD10Active = p(l3, 11) == u"1";

    c.AutoSecondaryCode = p(l4, 1);
    c.AutoSecondaryText = p(l4, 2);
    // Compared with "0" rather than "1", so that an empty or absent piece leaves the setting on;
    // the calendar setting below works the same way.
    c.VisitSummaryEnabled = p(l4, 3) != u"0";
    c.DosingCalendarEnabled = p(l4, 4) != u"0";
    return c;
}

QString TClinicConfiguration::IndicationCaption(bool newPatient) const {
    const QString caption = AutoPrimaryShown() ? QStringLiteral("Add'l Indication:")
                                               : QStringLiteral("Primary Indication:");
    return newPatient ? QStringLiteral("* ") + caption : caption;
}

QString TClinicConfiguration::IcdCaption() const {
    // A configured automatic primary code takes that role, so the user's choice is captioned as
    // additional whichever ICD version is active.
    if (AutoPrimaryShown()) return QStringLiteral("Add'l Indication:");
    return FICD10Active ? QStringLiteral("Primary ICD-10:") : QStringLiteral("Primary ICD-9:");
}

QString TClinicConfiguration::CodingSystem() const {
    return FICD10Active ? QStringLiteral("ICD-10-CM") : QStringLiteral("ICD-9-CM");
}
