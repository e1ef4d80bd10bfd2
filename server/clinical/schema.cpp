// Schema part "2-clinical". Dates the server computes with are kept in server date form
// (columns ending in _day or _dt); dates the workstation files as short date texts are kept as
// filed, next to a server-date copy where the server needs to compare them.

#include "clinicalrows.h"

namespace Clinical {

namespace {

// The base tables, in SQLite's dialect; later scripts add columns to clinics, flowsheet_entries,
// encounters, orders, notes, consults and both lab tables, so read those together with this one.
// Memo text is kept as numbered rows keyed by parent and seq, and ON DELETE CASCADE takes these
// lines away with their parent. References to patients have no cascade, so under foreign key
// enforcement a patient with dependent rows cannot be deleted. flowsheet_entries uses
// AUTOINCREMENT because a plain integer key may hand out the highest number again after a delete,
// which would break the rule that a larger id was entered later.
const char* const ClinicalTables = R"SQL(
CREATE TABLE clinics (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  location TEXT NOT NULL UNIQUE,          -- location number: first ";"-piece of the clinic key
  clinic_key TEXT NOT NULL UNIQUE,
  active INTEGER NOT NULL DEFAULT 1,
  intake_note_title TEXT NOT NULL DEFAULT '',
  interim_note_title TEXT NOT NULL DEFAULT '',
  discharge_note_title TEXT NOT NULL DEFAULT '',
  phone_simple_code TEXT NOT NULL DEFAULT '',
  subsequent_office_code TEXT NOT NULL DEFAULT '',
  phone_complex_code TEXT NOT NULL DEFAULT '',
  orientation_class_code TEXT NOT NULL DEFAULT '',
  initial_office_code TEXT NOT NULL DEFAULT '',
  consult_enabled INTEGER NOT NULL DEFAULT 0,
  encounter_enabled INTEGER NOT NULL DEFAULT 1,
  letter_sent_code TEXT NOT NULL DEFAULT '',
  letter_site_address1 TEXT NOT NULL DEFAULT '',
  letter_site_address2 TEXT NOT NULL DEFAULT '',
  letter_site_address3 TEXT NOT NULL DEFAULT '',
  letter_signer_name TEXT NOT NULL DEFAULT '',
  letter_signer_title TEXT NOT NULL DEFAULT '',
  letter_clinic_name TEXT NOT NULL DEFAULT '',
  letter_phone TEXT NOT NULL DEFAULT '',
  letter_fax TEXT NOT NULL DEFAULT '',
  letter_heading TEXT NOT NULL DEFAULT '',   -- empty: the clinic is not configured
  default_pill_strength TEXT NOT NULL DEFAULT '5',
  appointment_time_enabled INTEGER NOT NULL DEFAULT 0,
  letter_toll_free TEXT NOT NULL DEFAULT '',
  face_to_face_location TEXT NOT NULL DEFAULT '',
  phone_location TEXT NOT NULL DEFAULT '',
  no_file_location TEXT NOT NULL DEFAULT '',
  inr_order_item TEXT NOT NULL DEFAULT '',
  cbc_order_item TEXT NOT NULL DEFAULT '',
  encounter_extra TEXT NOT NULL DEFAULT '',
  consult_service TEXT NOT NULL DEFAULT '',
  report_folder TEXT NOT NULL DEFAULT '',
  auto_primary_code TEXT NOT NULL DEFAULT '',
  auto_primary_text TEXT NOT NULL DEFAULT '',
  auto_secondary_code TEXT NOT NULL DEFAULT '',
  auto_secondary_text TEXT NOT NULL DEFAULT ''
);

CREATE TABLE indications (
  id INTEGER PRIMARY KEY,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  icd9_code TEXT NOT NULL,
  icd10_code TEXT NOT NULL
);

CREATE TABLE patients (
  dfn INTEGER PRIMARY KEY,
  name TEXT NOT NULL,                     -- FAMILY,GIVEN
  sex TEXT NOT NULL DEFAULT '',
  dob_day TEXT NOT NULL DEFAULT '',
  ssn TEXT NOT NULL DEFAULT '',
  street1 TEXT NOT NULL DEFAULT '',
  street2 TEXT NOT NULL DEFAULT '',
  street3 TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  zip TEXT NOT NULL DEFAULT '',
  bad_address INTEGER NOT NULL DEFAULT 0,
  temp_street1 TEXT NOT NULL DEFAULT '',
  temp_street2 TEXT NOT NULL DEFAULT '',
  temp_street3 TEXT NOT NULL DEFAULT '',
  temp_city TEXT NOT NULL DEFAULT '',
  temp_state TEXT NOT NULL DEFAULT '',
  temp_zip TEXT NOT NULL DEFAULT '',
  temp_start_day TEXT NOT NULL DEFAULT '',  -- temporary address in force from
  temp_end_day TEXT NOT NULL DEFAULT '',    -- ... to (inclusive); empty: open-ended
  home_phone TEXT NOT NULL DEFAULT '',
  work_phone TEXT NOT NULL DEFAULT ''
);

-- The anticoagulation record: a patient is in the clinic's database when a row exists.
CREATE TABLE ac_records (
  patient_id INTEGER PRIMARY KEY REFERENCES patients(dfn),
  clinic_id INTEGER REFERENCES clinics(id),
  goal TEXT NOT NULL DEFAULT '',
  indication TEXT NOT NULL DEFAULT '',    -- name=code
  next_appointment TEXT NOT NULL DEFAULT '',
  next_appointment_day TEXT NOT NULL DEFAULT '',
  start_date TEXT NOT NULL DEFAULT '',
  stop_date TEXT NOT NULL DEFAULT '',     -- a date, "Indefinite" or "Inactive"
  duration TEXT NOT NULL DEFAULT '',
  signed_agreement TEXT NOT NULL DEFAULT '',
  orientation_date TEXT NOT NULL DEFAULT '',
  complexity INTEGER NOT NULL DEFAULT 0,
  message_permission INTEGER NOT NULL DEFAULT 0,
  morning_meds INTEGER NOT NULL DEFAULT 0,
  entry_status TEXT NOT NULL DEFAULT '',
  fee_basis INTEGER NOT NULL DEFAULT 0,
  fee_expiration TEXT NOT NULL DEFAULT '',
  standing_order_expiration TEXT NOT NULL DEFAULT '',
  next_day_callback INTEGER NOT NULL DEFAULT 0,
  no_draw_days TEXT NOT NULL DEFAULT '',
  bridging INTEGER NOT NULL DEFAULT 0,
  updated_by INTEGER,
  updated_dt TEXT NOT NULL DEFAULT ''
);

-- Memo lines of the record: special instructions, risks, message people, bridging comments.
CREATE TABLE record_lines (
  patient_id INTEGER NOT NULL REFERENCES ac_records(patient_id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('instructions', 'risks', 'people', 'bridging')),
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (patient_id, kind, seq)
);

CREATE TABLE reminders (
  patient_id INTEGER PRIMARY KEY REFERENCES patients(dfn),
  due_date TEXT NOT NULL,                 -- as filed
  due_day TEXT NOT NULL DEFAULT '',
  entered_by INTEGER,
  entered_dt TEXT NOT NULL DEFAULT ''
);
CREATE TABLE reminder_lines (
  patient_id INTEGER NOT NULL REFERENCES reminders(patient_id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (patient_id, seq)
);

-- Flowsheet entries; id is the entry number (larger = entered later).
CREATE TABLE flowsheet_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  clinic_id INTEGER REFERENCES clinics(id),
  inr_date TEXT NOT NULL DEFAULT '',      -- as filed
  inr_day TEXT NOT NULL DEFAULT '',
  inr TEXT NOT NULL DEFAULT '',
  lab TEXT NOT NULL DEFAULT '',           -- location|phone|fax; "VOZA"/"PQZMC" the clinic's own lab
  pill_strength TEXT NOT NULL DEFAULT '',
  weekly_dose TEXT NOT NULL DEFAULT '',
  daily_mg TEXT NOT NULL DEFAULT '',      -- Sunday..Saturday joined by "|"
  notice TEXT NOT NULL DEFAULT '',
  encounter_dt TEXT NOT NULL DEFAULT '',
  entered_by INTEGER,
  indication TEXT NOT NULL DEFAULT '',
  goal TEXT NOT NULL DEFAULT '',
  visit_code TEXT NOT NULL DEFAULT '',
  complex INTEGER NOT NULL DEFAULT 0,     -- filed while the patient was complex
  status TEXT NOT NULL DEFAULT 'COMPLETE' CHECK (status IN ('COMPLETE', 'TEMPSAVE')),
  deleted INTEGER NOT NULL DEFAULT 0,
  entered_dt TEXT NOT NULL DEFAULT ''
);
CREATE INDEX flowsheet_by_patient ON flowsheet_entries (patient_id, id);
CREATE TABLE flowsheet_comments (
  entry_id INTEGER NOT NULL REFERENCES flowsheet_entries(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (entry_id, seq)
);
CREATE TABLE flowsheet_complications (
  entry_id INTEGER NOT NULL REFERENCES flowsheet_entries(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  code TEXT NOT NULL DEFAULT '',
  complication_date TEXT NOT NULL DEFAULT '',
  text TEXT NOT NULL,
  PRIMARY KEY (entry_id, seq)
);

-- Results of the clinic's own laboratory.
CREATE TABLE lab_results (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  test TEXT NOT NULL CHECK (test IN ('INR', 'HGB', 'HCT')),
  value TEXT NOT NULL,
  collected_dt TEXT NOT NULL,
  location TEXT NOT NULL DEFAULT ''
);
CREATE INDEX lab_results_by_patient ON lab_results (patient_id, test, collected_dt);

-- INR results reported by other facilities.
CREATE TABLE outside_labs (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  value TEXT NOT NULL,
  collected_day TEXT NOT NULL,
  facility TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  fax TEXT NOT NULL DEFAULT ''
);

CREATE TABLE notes (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  title TEXT NOT NULL DEFAULT '',
  author INTEGER NOT NULL,
  cosigner INTEGER,
  status TEXT NOT NULL DEFAULT 'UNSIGNED' CHECK (status IN ('UNSIGNED', 'UNCOSIGNED', 'SIGNED')),
  visit_dt TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  created_dt TEXT NOT NULL DEFAULT '',
  signed_dt TEXT NOT NULL DEFAULT ''
);
CREATE TABLE note_lines (
  note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (note_id, seq)
);

CREATE TABLE encounters (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  providers TEXT NOT NULL DEFAULT '',
  extra TEXT NOT NULL DEFAULT '',
  visit_type TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  visit_dt TEXT NOT NULL DEFAULT '',
  service_category TEXT NOT NULL DEFAULT '',
  filed_by INTEGER,
  filed_dt TEXT NOT NULL DEFAULT ''
);
CREATE TABLE encounter_diagnoses (
  encounter_id INTEGER NOT NULL REFERENCES encounters(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  code TEXT NOT NULL,
  text TEXT NOT NULL DEFAULT '',
  is_primary INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (encounter_id, seq)
);
CREATE TABLE encounter_answers (
  encounter_id INTEGER NOT NULL REFERENCES encounters(id) ON DELETE CASCADE,
  question TEXT NOT NULL,
  answer INTEGER NOT NULL,                -- -1 not answered, 0 no, 1 yes
  PRIMARY KEY (encounter_id, question)
);

CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  item TEXT NOT NULL,
  provider INTEGER,
  entered_by INTEGER,
  location TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'UNSIGNED',
  entered_dt TEXT NOT NULL DEFAULT ''
);

CREATE TABLE consults (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  service TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'PENDING',
  requested_dt TEXT NOT NULL DEFAULT '',
  note_id INTEGER REFERENCES notes(id) ON DELETE SET NULL,
  text TEXT NOT NULL DEFAULT ''
);

CREATE TABLE appointments (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  clinic_id INTEGER NOT NULL REFERENCES clinics(id),
  appointment_dt TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'SCHEDULED' CHECK (status IN ('SCHEDULED', 'KEPT', 'NO-SHOW', 'CANCELLED'))
);
CREATE INDEX appointments_by_patient ON appointments (patient_id, appointment_dt);

-- Chart locks: one row per session that holds a patient's chart open.
CREATE TABLE chart_locks (
  patient_id INTEGER NOT NULL,
  session_id INTEGER NOT NULL,
  duz INTEGER NOT NULL,
  locked_dt TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (patient_id, session_id)
);

CREATE TABLE lexicon (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL,
  coding_system TEXT NOT NULL CHECK (coding_system IN ('ICD-9-CM', 'ICD-10-CM')),
  text TEXT NOT NULL,
  frequency INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX lexicon_by_code ON lexicon (coding_system, code);
)SQL";

// The INR goal a clinic usually sets for an indication, by diagnosis code prefix: a code takes
// the row with the longest prefix it starts with. The clinic edits the rows; the client only shows
// them as a note beside the goal.
const char* const UsualGoalTable = R"SQL(
CREATE TABLE usual_goals (
  clinic_id INTEGER NOT NULL REFERENCES clinics (id),
  code_prefix TEXT NOT NULL CHECK (code_prefix <> ''),
  goal TEXT NOT NULL,
  PRIMARY KEY (clinic_id, code_prefix)
);
)SQL";

// The encounter as filed, the service-connection text and the visit-related questions each
// patient is asked at each encounter location.
const char* const EncounterFilingTables = R"SQL(
ALTER TABLE encounters ADD COLUMN encounter_text TEXT NOT NULL DEFAULT '';  -- as filed
ALTER TABLE encounters ADD COLUMN indication_code TEXT NOT NULL DEFAULT '';
ALTER TABLE encounters ADD COLUMN indication_text TEXT NOT NULL DEFAULT '';
ALTER TABLE encounters ADD COLUMN primary_diagnosis TEXT NOT NULL DEFAULT '';    -- code^text
ALTER TABLE encounters ADD COLUMN secondary_diagnosis TEXT NOT NULL DEFAULT '';  -- code^text
CREATE INDEX encounters_by_patient ON encounters (patient_id, id);

CREATE TABLE service_connection_lines (
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (patient_id, seq)
);

CREATE TABLE visit_questions (
  patient_id INTEGER NOT NULL REFERENCES patients(dfn),
  location TEXT NOT NULL,                 -- the encounter location as the workstation sends it
  question TEXT NOT NULL CHECK (question IN ('SC', 'AO', 'IR', 'EC', 'MST', 'HNC', 'CV', 'SHAD')),
  allow INTEGER NOT NULL DEFAULT 1,
  dflt INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (patient_id, location, question)
);
)SQL";

// Filing a visit. Results a flowsheet entry filed are tied to it, so replacing an entry in
// progress replaces them too; a patient has at most one entry in progress. A clinic's erase
// parameter is the number of days ahead whose scheduled follow-ups a completed visit erases
// (NULL: none defined). Orders keep the draw they are for; a user may have a default co-signer.
const char* const FilingTables = R"SQL(
ALTER TABLE clinics ADD COLUMN erase_days INTEGER CHECK (erase_days IS NULL OR erase_days > 0);
ALTER TABLE lab_results ADD COLUMN entry_id INTEGER
  REFERENCES flowsheet_entries (id) ON DELETE CASCADE;
CREATE INDEX lab_results_by_entry ON lab_results (entry_id);
ALTER TABLE outside_labs ADD COLUMN entry_id INTEGER
  REFERENCES flowsheet_entries (id) ON DELETE CASCADE;
CREATE INDEX outside_labs_by_entry ON outside_labs (entry_id);
CREATE UNIQUE INDEX flowsheet_one_in_progress ON flowsheet_entries (patient_id)
  WHERE status = 'TEMPSAVE' AND deleted = 0;
-- The patient instructions of the letter prepared for the visit.
CREATE TABLE flowsheet_letter_lines (
  entry_id INTEGER NOT NULL REFERENCES flowsheet_entries (id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (entry_id, seq)
);
ALTER TABLE orders ADD COLUMN clinic_id INTEGER REFERENCES clinics (id);
ALTER TABLE orders ADD COLUMN draw_date TEXT NOT NULL DEFAULT '';  -- as filed, "MM/DD/YYYY@HH:MM"
ALTER TABLE orders ADD COLUMN draw_dt TEXT NOT NULL DEFAULT '';
CREATE TABLE default_cosigners (
  duz INTEGER PRIMARY KEY REFERENCES users (duz),
  cosigner INTEGER NOT NULL REFERENCES users (duz) CHECK (cosigner <> duz)
);
)SQL";

// Whether the client shows the visit's summary before filing it (1) or files straight away (0).
const char* const VisitSummarySetting = R"SQL(
ALTER TABLE clinics ADD COLUMN visit_summary INTEGER NOT NULL DEFAULT 1
  CHECK (visit_summary IN (0, 1));
)SQL";

// The note store: who signed a note and the visit's service category; the users who need a
// co-signer for a title; who completed a consult and when.
const char* const NoteStoreTables = R"SQL(
ALTER TABLE notes ADD COLUMN signed_by INTEGER REFERENCES users (duz);
ALTER TABLE notes ADD COLUMN service_category TEXT NOT NULL DEFAULT '';
CREATE INDEX notes_by_patient ON notes (patient_id, id);
CREATE TABLE cosign_requirements (
  title TEXT NOT NULL CHECK (title <> ''),
  duz INTEGER NOT NULL REFERENCES users (duz),
  PRIMARY KEY (title, duz)
);
ALTER TABLE consults ADD COLUMN completed_by INTEGER REFERENCES users (duz);
ALTER TABLE consults ADD COLUMN completed_dt TEXT NOT NULL DEFAULT '';
CREATE INDEX consults_by_patient ON consults (patient_id, status);
)SQL";

// Whether the completed-visit letter carries the dosing calendar page (1) or not (0).
const char* const DosingCalendarSetting = R"SQL(
ALTER TABLE clinics ADD COLUMN dosing_calendar INTEGER NOT NULL DEFAULT 1
  CHECK (dosing_calendar IN (0, 1));
)SQL";

// Corrections of filed entries: who made the entry's present version and when, what the last
// correction changed, and every earlier version with its lines. A version is never deleted, and
// an entry that has versions cannot be.
const char* const EntryVersionTables = R"SQL(
ALTER TABLE flowsheet_entries ADD COLUMN changed_by INTEGER REFERENCES users (duz);
ALTER TABLE flowsheet_entries ADD COLUMN changed_dt TEXT NOT NULL DEFAULT '';
ALTER TABLE flowsheet_entries ADD COLUMN correction TEXT NOT NULL DEFAULT ''
  CHECK (correction IN ('', 'EDITED', 'DELETED'));   -- '': as filed
ALTER TABLE flowsheet_entries ADD COLUMN changed_fields TEXT NOT NULL DEFAULT '';
CREATE TABLE flowsheet_entry_versions (
  id INTEGER PRIMARY KEY,
  entry_id INTEGER NOT NULL REFERENCES flowsheet_entries (id),
  version INTEGER NOT NULL CHECK (version > 0),
  inr_date TEXT NOT NULL,
  inr_day TEXT NOT NULL,
  inr TEXT NOT NULL,
  notice TEXT NOT NULL,
  weekly_dose TEXT NOT NULL,
  deleted INTEGER NOT NULL,
  made_by INTEGER REFERENCES users (duz),
  made_dt TEXT NOT NULL,
  correction TEXT NOT NULL CHECK (correction IN ('', 'EDITED', 'DELETED')),
  changed_fields TEXT NOT NULL,
  UNIQUE (entry_id, version)
);
CREATE TABLE flowsheet_version_comments (
  version_id INTEGER NOT NULL REFERENCES flowsheet_entry_versions (id),
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (version_id, seq)
);
CREATE TABLE flowsheet_version_complications (
  version_id INTEGER NOT NULL REFERENCES flowsheet_entry_versions (id),
  seq INTEGER NOT NULL,
  code TEXT NOT NULL,
  complication_date TEXT NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (version_id, seq)
);
CREATE TRIGGER flowsheet_versions_kept BEFORE DELETE ON flowsheet_entry_versions
BEGIN SELECT RAISE(ABORT, 'an entry version is never deleted'); END;
CREATE TRIGGER flowsheet_versions_fixed BEFORE UPDATE ON flowsheet_entry_versions
BEGIN SELECT RAISE(ABORT, 'an entry version is never changed'); END;
CREATE TRIGGER flowsheet_version_comments_kept BEFORE DELETE ON flowsheet_version_comments
BEGIN SELECT RAISE(ABORT, 'an entry version is never deleted'); END;
CREATE TRIGGER flowsheet_version_comments_fixed BEFORE UPDATE ON flowsheet_version_comments
BEGIN SELECT RAISE(ABORT, 'an entry version is never changed'); END;
CREATE TRIGGER flowsheet_version_complications_kept
BEFORE DELETE ON flowsheet_version_complications
BEGIN SELECT RAISE(ABORT, 'an entry version is never deleted'); END;
CREATE TRIGGER flowsheet_version_complications_fixed
BEFORE UPDATE ON flowsheet_version_complications
BEGIN SELECT RAISE(ABORT, 'an entry version is never changed'); END;
)SQL";

// Complications filed on their own, as filed: the flowsheet entry whose complication lines they
// joined, the code, the date, the whole text, who filed them and when.
const char* const ComplicationReports = R"SQL(
CREATE TABLE complication_reports (
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients (dfn),
  entry_id INTEGER REFERENCES flowsheet_entries (id) ON DELETE SET NULL,
  code INTEGER NOT NULL CHECK (code > 0),
  complication_date TEXT NOT NULL,        -- MM/DD/YYYY
  complication_day TEXT NOT NULL,
  text TEXT NOT NULL CHECK (text <> ''),  -- as filed
  entered_by INTEGER NOT NULL REFERENCES users (duz),
  entered_dt TEXT NOT NULL
);
CREATE INDEX complication_reports_by_patient ON complication_reports (patient_id, id);
)SQL";

// The clinic's weekly dose protocol by goal range (as the protocol file writes it): the rule for a
// single INR slightly out of range after stable results, and the INR bands in order.
const char* const DoseProtocolTables = R"SQL(
CREATE TABLE dose_protocols (
  goal TEXT PRIMARY KEY,                  -- "2.0-3.0"
  name TEXT NOT NULL,
  sources TEXT NOT NULL,
  stable_margin TEXT NOT NULL DEFAULT '', -- '': no such rule
  stable_results TEXT NOT NULL DEFAULT '',
  stable_recheck_days TEXT NOT NULL DEFAULT ''
);
CREATE TABLE dose_protocol_bands (
  goal TEXT NOT NULL REFERENCES dose_protocols (goal),
  seq INTEGER NOT NULL,
  inr_interval TEXT NOT NULL,             -- "[2.0,3.0]", "(9.0,inf)"
  least_change TEXT NOT NULL,             -- signed percent
  most_change TEXT NOT NULL,
  hold_doses INTEGER NOT NULL CHECK (hold_doses BETWEEN 0 AND 7),
  recheck_days INTEGER NOT NULL CHECK (recheck_days > 0),
  instruction TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (goal, seq)
);
)SQL";

// The clinic's time-in-range settings: gaps longer than this are not interpolated; the first days
// of a new patient are not counted.
const char* const TimeInRangeSettings = R"SQL(
ALTER TABLE clinics ADD COLUMN ttr_max_gap_days INTEGER NOT NULL DEFAULT 56;
ALTER TABLE clinics ADD COLUMN ttr_skip_new_days INTEGER NOT NULL DEFAULT 14;
)SQL";

} // namespace

// Hands TStore the ordered list of steps that build the clinical tables, under the part name given
// in the call. Each step is a small function that runs one script on the store it is given, so the
// SQL runs only when a step is called with a store. The scripts use plain CREATE and ALTER
// statements without IF NOT EXISTS, so running one a second time on the same database fails on the
// first table or column that already exists. A further change to the layout therefore fits as a
// new script with its own step at the end of the list.
void RegisterSchema() {
    // The order of the steps matters: the first creates the tables that later ones alter or index.
    // EncounterFilingTables, for example, adds columns to encounters, and would fail if it ran
    // before ClinicalTables. Steps may also meet tables that already hold rows, so each added NOT
    // NULL column carries a default: an existing clinic gets ttr_max_gap_days 56 and visit_summary
    // 1. The partial unique index in FilingTables counts only rows with status TEMPSAVE and
    // deleted 0; a patient may have many completed or deleted entries, but two live ones in
    // progress would stop the index from being built.
    TStore::RegisterMigrations(QStringLiteral("2-clinical"),
                               {
                                   [](TStore& store) { store.ExecScript(ClinicalTables); },
                                   [](TStore& store) { store.ExecScript(UsualGoalTable); },
                                   [](TStore& store) { store.ExecScript(EncounterFilingTables); },
                                   [](TStore& store) { store.ExecScript(FilingTables); },
                                   [](TStore& store) { store.ExecScript(VisitSummarySetting); },
                                   [](TStore& store) { store.ExecScript(NoteStoreTables); },
                                   [](TStore& store) { store.ExecScript(DosingCalendarSetting); },
                                   [](TStore& store) { store.ExecScript(EntryVersionTables); },
                                   [](TStore& store) { store.ExecScript(ComplicationReports); },
                                   [](TStore& store) { store.ExecScript(DoseProtocolTables); },
                                   [](TStore& store) { store.ExecScript(TimeInRangeSettings); },
                               });
}

} // namespace Clinical
