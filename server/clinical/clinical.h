#pragma once
// The clinical half of the reference server. RegisterClinicalProcedures() registers the
// clinical schema (part "2-clinical"), the clinical remote procedures and the lock hooks; call
// it once at start, before the first TStore::Open. SeedDemoClinic() fills the demo clinic into
// a database that holds no clinical data yet (deterministic for a given day) and returns the
// lines to print: the patients' numbers and what each demonstrates.

#include <QStringList>

class TStore;

void RegisterClinicalProcedures();
QStringList SeedDemoClinic(TStore& store);
// Replaces the diagnosis lexicon with the codes of the files (the format of
// server/clinical/data). A file that cannot be read or has a malformed line throws
// std::runtime_error naming the file and the line, and the stored lexicon stays as it was.
void LoadLexiconFiles(TStore& store, const QStringList& paths);
// Replaces the clinic's dose protocol with the file's (the format of data/dose-protocols.txt);
// a malformed file throws std::runtime_error naming the file and the line, and the stored
// protocol stays as it was.
void LoadDoseProtocol(TStore& store, const QString& path);
