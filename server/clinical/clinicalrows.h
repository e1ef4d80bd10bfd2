#pragma once
// Helpers shared by the clinical procedures: reading store values as answer pieces, checking
// patient numbers, and the registration entry points of each procedure group. Internal to
// halden_clinical.

#include "procedure.h"
#include "store.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <utility>
#include <vector>

namespace Clinical {

// A stored value as one answer piece: NULL is empty, and the characters that would break the
// line layout (caret, line breaks) become spaces.
QString Piece(const QVariant& value);
// Pieces joined by "^".
QString Line(const QStringList& pieces);

// A patient number from a request: digits only, else a server error. Also checks that the
// patient exists.
qint64 PatientNumber(TStore& store, const QString& text);
// A record number (patient, note) when it is well formed digits, 0 otherwise; no existence check.
qint64 ParseRecordNumber(const QString& text);
// A plain decimal ("2", "2.5", ".5"); no sign, no exponent.
bool IsDecimal(const QString& text);
// An INR as the flowsheet keeps it: empty, a decimal, or a decimal after ">" or "<" (">8").
bool IsInr(const QString& text);
// A list parameter's elements by subscript, which must be 0, 1, 2, ... without gaps or repeats;
// otherwise a server error "The <listName> is malformed: ...".
std::map<qint64, QString> NumberedElements(const std::vector<std::pair<QString, QString>>& pairs,
                                           const QString& listName);
// A request's text as an error message quotes it.
inline QString Clip(const QString& text) {
    return text.left(40);
}

QString UserName(TStore& store, qint64 duz);
// Initials of a "FAMILY,GIVEN MIDDLE" name: given names first, family last ("CD" for
// "DEMO,CLINICIAN").
QString ShortName(const QString& name);

// The clinic a key names: its first ";"-piece is the clinic's location number. 0 when none.
qint64 ClinicByKey(TStore& store, const QString& key);

void AddProcedure(const char* name, bool writes, TProcedureFn run);

// Every procedure that writes to a patient's chart calls this first: a server error, and so
// nothing written, when another live session holds the chart's lock and this one does not.
// Charts nobody holds (a new patient's, say) are written as before.
void RequireChartFree(TCallEnv& env, qint64 dfn);
// The same for the chart of a note; nothing to check when there is no such note.
void RequireNoteChartFree(TCallEnv& env, qint64 noteId);

// The demo clinic's generated population (demopopulation.cpp), seeded after the named patients.
void SeedDemoPopulation(TStore& store, const QDate& today);
QString DemoPopulationDescription();

void RegisterSchema();
void RegisterPatientProcedures();
void RegisterClinicConfigProcedures();
void RegisterLabProcedures();
void RegisterRecordProcedures();
void RegisterLockProcedures();
void RegisterFlowsheetProcedures();
void RegisterChartFigureProcedures();
void RegisterNoteProcedures();
void RegisterEncounterProcedures();
void RegisterLexiconProcedures();
void RegisterFilingProcedures();
void RegisterFilingStateProcedures();
void RegisterOrderProcedures();
void RegisterEntryLogProcedures();
void RegisterComplicationProcedures();
void RegisterDoseProtocolProcedures();
// The protocol file replaces the stored dose protocol; a file that cannot be read or has a
// malformed line throws std::runtime_error naming it and the line, and nothing changes.
void LoadDoseProtocolFile(TStore& store, const QString& path);
void LoadDemoDoseProtocol(TStore& store);
void RegisterClinicReportProcedures();

} // namespace Clinical
