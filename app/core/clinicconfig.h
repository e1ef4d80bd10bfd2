#pragma once
// The configuration of one clinic, read from the four lines of "KXPLSET GET", and the display
// effects that follow from it. A configuration whose line 1 is all carets, or whose letter
// heading (line 2 piece 5) is empty, is missing: Read gives nullopt and the caller ends the
// program. Values stay in force until the clinic changes. Plain value, no server access.

#include <QString>
#include <QStringList>
#include <optional>

struct TClinicConfiguration {
    // Line 1.
    QString ClinicName;
    QString IntakeNoteTitle, InterimNoteTitle, DischargeNoteTitle;
    QString PhoneSimpleCode, PhoneComplexCode, InitialOfficeCode, SubsequentOfficeCode;
    QString OrientationClassCode, LetterSentCode;
    int ConsultEnabled = 999;
    bool EncounterEnabled = false;
    QString LetterSiteAddress1, LetterSiteAddress2, LetterSiteAddress3;
    // Line 2.
    QString LetterSignerName, LetterSignerTitle, LetterClinicName;
    QString LetterPhone, LetterFax;
    QString LetterHeading;
    double DefaultPillStrength = 5;
    bool AppointmentTimeEnabled = false;
    // The same piece read as a whole number: the letters end the next appointment by it (0 or 1
    // plain, 2 morning, 3 afternoon, 4 lab procedures).
    int AppointmentTimeMode = 0;
    QString LetterTollFree;
    // Line 3.
    QString FaceToFaceLocation, PhoneLocation, NoFileLocation;
    QString InrOrderItem, CbcOrderItem;
    QString EncounterExtra;
    QString ConsultService;
    QString ReportFolder;
    QString AutoPrimaryCode, AutoPrimaryText;
    bool FICD10Active = false;
    // Line 4.
    QString AutoSecondaryCode, AutoSecondaryText;
    // Piece 3, this server's own: "0" turns off the summary shown before a visit is filed; a
    // server that does not send it means on.
    bool VisitSummaryEnabled = true;
    // Piece 4, this server's own: "0" leaves the dosing calendar page out of the completed-visit
    // letter; a server that does not send it means on.
    bool DosingCalendarEnabled = true;

    static std::optional<TClinicConfiguration> Read(const QStringList& lines);

    // Display effects.
    bool InrOrderEnabled() const { return !InrOrderItem.isEmpty(); }
    bool CbcOrderEnabled() const { return !CbcOrderItem.isEmpty(); }
    // "Do not file data for this visit" starts ticked when encounters are off.
    bool DoNotFileTicked() const { return !EncounterEnabled; }
    bool AutoPrimaryShown() const { return !AutoPrimaryCode.isEmpty(); }
    bool AutoSecondaryShown() const { return !AutoSecondaryCode.isEmpty(); }
    // The caption of the indication choice; a new patient's carries the required-field mark.
    QString IndicationCaption(bool newPatient) const;
    QString IcdCaption() const;
    QString CodingSystem() const;
};

// The design texts the configuration message uses.
namespace ClinicText {
inline const QString ConfigurationRequired = QStringLiteral("Configuration Required");
inline const QString ParametersMissing =
    QStringLiteral("Pellinor Parameters must be set prior to using this program.");
} // namespace ClinicText
