#pragma once
// A visit's complication: the boxes of the "Complications" page, the code they make, the text
// that files them and the items the progress note quotes.
//
// TComplicationCode keeps `ComplicationCode` as the boxes change, box by box and never worked
// out again from the boxes: 100 for a thrombotic event, 10 for a minor bleed, 1 for each major
// bleed box ("Other (add comment)" included). A click also tells the page what happens to
// "Complication Comment:". The texts are pure functions of what the page shows; filing one on its
// own goes through TFilingCalls. Errors of the calls are the broker's; user-interface thread only.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

class TFilingCalls;

enum class TComplicationBox {
    Hospitalization, // ckbMCH
    Transfusion,     // ckbMCtran
    Hemoglobin,      // ckbMChgb
    Critical,        // ckbMCR
    Death,           // ckbMCDeath
    Other,           // ckbMCother
    Minor,           // ckbMinorC
    Thrombotic,      // ckbTT
};
inline constexpr size_t ComplicationBoxCount = 8;

// The box's caption on the page.
QString ComplicationBoxCaption(TComplicationBox box);

// What a click does to "Complication Comment:".
enum class TCommentBoxChange { None, Tick, Untick };

class TComplicationCode {
public:
    int Value() const { return FCode; }
    // A box was ticked or unticked; `commentEmpty` tells whether the comment memo is empty.
    TCommentBoxChange BoxClicked(TComplicationBox box, bool ticked, bool commentEmpty);
    // "Complication Comment:" may be ticked only with something to comment on.
    bool CommentAllowed() const { return FCode > 0; }
    // "&Cancel": back to 0 before the boxes are unticked, so their clicks change nothing.
    void Reset() { FCode = 0; }

private:
    int FCode = 0;
};

// What the page shows.
struct TComplicationBoxes {
    std::array<bool, ComplicationBoxCount> Ticked{};
    bool CommentTicked = false; // ckbCC
    QString CommentText;        // memMCother
    bool IsTicked(TComplicationBox box) const { return Ticked[size_t(box)]; }
    void Tick(TComplicationBox box, bool ticked = true) { Ticked[size_t(box)] = ticked; }
};

// The items in order: "MB:" + each ticked major bleed (Death, critical area, hospitalization,
// haemoglobin, transfusion), "Minor Bleed", "Thrombotic event", then with "Complication
// Comment:" ticked "C:" + each comment line. "Other (add comment)" has no item: its content is
// the comment. A "^" in a comment would split its item, so it becomes a blank.
QStringList ComplicationItems(const TComplicationBoxes& boxes);
// The text of `complications`: each item followed by "^".
QString ComplicationsText(const TComplicationBoxes& boxes);

// A parameter carries at most 999 characters, and the complication goes as one: with the filing
// list's code and date in front, or with the "entered" item behind. The comment's items ("C:" +
// line + "^") get the room every box ticked at once leaves; a longer comment is not taken.
inline constexpr qsizetype ComplicationCommentRoom = 700;
qsizetype CommentItemsLength(const QString& commentText);
inline bool CommentFits(const QString& commentText) {
    return CommentItemsLength(commentText) <= ComplicationCommentRoom;
}

// What the note quotes: the items while the code is above 0, else none.
QStringList NoteComplicationItems(int code, const TComplicationBoxes& boxes);

// "File complication and &EXIT": the complication alone, then the record released.
struct TComplicationReport {
    QString PatientId, UserId, UserShortName;
    int Code = 0;
    QString Text; // ComplicationsText
    QDate Date;   // dtpComp
    QDate Today;
};
// The text filed: the complication text + "^         entered: " + today + " -" + the user's
// short name.
QString EnteredText(const TComplicationReport& report);
// "KXPL3 COMPENT" with the patient, the user, the code, EnteredText and the date.
void FileComplicationReport(TFilingCalls& calls, const TComplicationReport& report);
// "KXPL1 UNLOCK" with the patient, once the report is filed.
void ReleaseRecord(TFilingCalls& calls, const QString& patientId);

namespace ComplicationText {
inline const QString MinorCaption = QStringLiteral("Minor Bleed");
inline const QString ThromboticCaption = QStringLiteral("Thrombotic event");
inline const QString MajorMarker = QStringLiteral("MB:");
inline const QString CommentMarker = QStringLiteral("C:");
inline const QString EnteredMarker = QStringLiteral("^         entered: ");

inline const QString NoComplication = QStringLiteral("Please select a complication to comment on.");
inline const QString NoComplicationCaption = QStringLiteral("Select Complication");
inline const QString NothingToFile = QStringLiteral("Nothing to file.");
inline const QString NothingToFileCaption = QStringLiteral("No Changes");
inline const QString NothingToFileExitCaption = QStringLiteral("No Changes Made");
inline const QString FileOnly = QStringLiteral(
    "This will file JUST the complications report and exit.\r\nNo other information will be "
    "saved.");
inline const QString FileOnlyCaption = QStringLiteral("File Complications Only");

inline const QString Reminder =
    QStringLiteral("Reminder: Enter any and all observed adverse events into the Adverse Reaction "
                   "Tracking (ART) package using Tollan.");
inline const QString ThrombosisText =
    QStringLiteral("Any recurrence of thromobotic event (DVT, PE, TIA, CVA, arterial thrombus)");
// The read-only memo beside the minor bleed's box.
inline const QStringList MinorLines{
    QStringLiteral("Any other bleeding complication  (ecchymosis, "),
    QStringLiteral("epistaxis, hematuria, etc.)  without a definable "),
    QStringLiteral("cause (i.e. hematuria r/t UTI, bruise r/t trauma, "),
    QStringLiteral("epistaxis r/t URI, etc.)."),
};
} // namespace ComplicationText
