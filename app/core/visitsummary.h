#pragma once
// TVisitSummary: the last look at a visit before "&Complete visit" files it. Built once the
// completion's checks have passed, so it shows what the filing will send: the INR and its date,
// the weekly schedule day by day in tablets and milligrams with its total and the change against
// the last visit's weekly dose, the next draw, the lab orders, the encounter, the kind of save
// and the note. Plain (label, value) rows in the order a dialog shows them; the row of a changed
// weekly dose is marked for emphasis. Plain value, no widgets, no server.

#include <QList>
#include <QString>

struct TVisitCompletionInput;
class TPatientSession;

struct TSummaryRow {
    QString Label, Value;
    // The weekly dose differs from the last visit's: the row a dialog makes stand out.
    bool Emphasised = false;
    friend bool operator==(const TSummaryRow&, const TSummaryRow&) = default;
};

class TVisitSummary {
public:
    // The session and input as the completion holds them after its checks.
    static TVisitSummary Build(const TPatientSession& session, const TVisitCompletionInput& input);

    const QList<TSummaryRow>& Rows() const { return FRows; }
    // The value of the row labelled `label`; empty when there is none.
    QString Value(const QString& label) const;
    bool DoseChanged() const;

private:
    void Add(const QString& label, const QString& value, bool emphasised = false) {
        FRows.append({label, value, emphasised});
    }
    QList<TSummaryRow> FRows;
};

namespace SummaryText {
inline const QString Caption = QStringLiteral("Visit Summary");
inline const QString Patient = QStringLiteral("Patient");
inline const QString Inr = QStringLiteral("INR");
inline const QString NoInr = QStringLiteral("No INR");
inline const QString Strength = QStringLiteral("Tablet strength");
inline const QString WeeklyTotal = QStringLiteral("Weekly total");
inline const QString Change = QStringLiteral("Change against last visit");
inline const QString NextDraw = QStringLiteral("Next draw");
inline const QString Discharged = QStringLiteral("Discharged");
inline const QString Orders = QStringLiteral("Lab orders");
inline const QString NoOrders = QStringLiteral("None");
inline const QString Encounter = QStringLiteral("Encounter");
inline const QString NoEncounter = QStringLiteral("Do not file data for this visit");
inline const QString Kind = QStringLiteral("Filing");
inline const QString Complete = QStringLiteral("Complete visit");
inline const QString TemporarySave = QStringLiteral("Temporary save");
inline const QString Note = QStringLiteral("Note");
inline const QString NoteSigned = QStringLiteral("Note will be signed");
inline const QString NoNote = QStringLiteral("No note");
// The weekday rows, Sunday first.
QString DayLabel(int day);
} // namespace SummaryText
