#pragma once
// What "KXPL1 COMPTEST" files for a visit: the 13-field entry line, the disposition text that
// ends the comments, and the filing list itself (one list parameter with the subscripts "0",
// "1", ... in order: patient, entry line, save mode, no-draw days with the clinic and the HCT,
// the complication, the comment count and lines, the letter-instruction count and lines).
// Pure functions of the values the completion has gathered; nothing is sent here.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

using TListElements = QList<QPair<QString, QString>>;

namespace SaveModes {
inline const QString Save = QStringLiteral("SAVE");
inline const QString TempSave = QStringLiteral("TEMPSAVE");
} // namespace SaveModes

// The entry line's fields.
struct TEntryLine {
    QString NoteDate; // the INR date, short date
    QString Inr;      // as shown, empty when cleared
    QString Lab;      // "VOZA" or location|phone|fax
    double PillStrength = 5;
    QString WeekMg;               // as shown, or "---"
    std::array<QString, 7> DayMg; // Sunday to Saturday
    QString PatientNotice;
    QString EncounterDateTime;
    QString UserId;
    QString IndicationText;
    QString GoalText;
    int VisitCode = 0;
};

QString EntryLineText(const TEntryLine& entry);

// "VOZA" for the clinic's own lab, else the outside lab's location, phone and fax.
QString LabField(bool outsideLab, const QString& location, const QString& phone,
                 const QString& fax);

// What the disposition is made of.
struct TDisposition {
    bool Discharged = false; // "d/c from clinic"
    QString SaveMode;
    bool Complex = false;
    int VisitCode = 0;
    QString NextDrawText;
    bool NextDayCallback = false;
    QDate DrawDate;
    QString UserShortName;
};

QString DispositionText(const TDisposition& d);

// The comment memo's text as its lines: a final line break adds no empty line, an empty text has
// no lines.
QStringList CommentLines(const QString& memoText);
// The disposition continues the comments after a line break at the end of their last line (its
// own line breaks start further lines); with no comments it follows an empty first line.
QStringList WithDisposition(const QStringList& comments, const QString& disposition);

// The next draw as filed: the short date, "@" and the "HH:mm" time when appointment times are in
// use; empty when the patient is discharged.
QString NextDrawTextFor(const QDate& draw, bool appointmentTimes, const QString& timeText,
                        bool discharged);

// Restrictions that sort below "1" as text (none, or "0") are sent empty.
QString SentNoDrawDays(const QString& noDrawDays);

struct TFilingList {
    QString PatientId;
    QString EntryLine;
    QString SaveMode;
    QString NoDrawDays;
    QString ClinicId;
    // The new HCT; nothing is filed for it when empty.
    QString Hct, HctDate, HctLab;
    // The complication; nothing when its code is empty.
    QString ComplicationCode, ComplicationDate, ComplicationText;
    QStringList Comments; // with the disposition's lines
    QStringList LetterInstructions;
};

// Subscript 3: no-draw days ^ location number ^^ HCT|date|lab.
QString RestrictionsAndHct(const TFilingList& f);
// Subscript 4: code|date^text, empty without a complication.
QString ComplicationItem(const TFilingList& f);
TListElements FilingListElements(const TFilingList& f);
