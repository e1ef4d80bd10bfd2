// The demo clinic: two clinics, the indications and the demo lexicon, and five patients that
// each show one situation of the clinic's work. Dates are laid out backwards from the day of
// seeding, so the history always ends "now"; everything else is fixed.

#include "clinical.h"
#include "clinicalrows.h"
#include "demohistory.h"
#include "flowsheetrows.h"
#include "lexicon.h"
#include "serverdate.h"

namespace Clinical {

namespace {

using ServerDate::DateText;
using ServerDate::FromDate;

// One clinic and its configuration, by column.
struct TDemoClinic {
    // Fixed, because the seeding below names the clinics as 1 and 2 when it files records,
    // histories and appointments.
    qint64 Id;
    // The part of ClinicKey before the ";" repeats Location, since a clinic is looked up by that
    // number; change the two together.
    const char *Name, *Location, *ClinicKey;
    // The three titles also feed the co-signing requirements seeded at the end, which take the
    // distinct titles over both clinics.
    const char *IntakeNoteTitle, *InterimNoteTitle, *DischargeNoteTitle;
    const char *PhoneSimpleCode, *SubsequentOfficeCode, *PhoneComplexCode, *OrientationClassCode,
        *InitialOfficeCode;
    int ConsultEnabled, EncounterEnabled;
    const char* LetterSentCode;
    const char *LetterSiteAddress1, *LetterSiteAddress2, *LetterSiteAddress3;
    // LetterHeading must not be empty: the clinic list leaves out a clinic without one.
    const char *LetterSignerName, *LetterSignerTitle, *LetterClinicName, *LetterPhone, *LetterFax,
        *LetterHeading;
    const char* DefaultPillStrength;
    int AppointmentTimeEnabled;
    // The location names appear again as plain text in SeedServiceConnection and in the unsigned
    // note of 1003. Renaming one here alone would leave the visit questions tied to a location
    // that no clinic has.
    const char *LetterTollFree, *FaceToFaceLocation, *PhoneLocation, *NoFileLocation;
    const char *InrOrderItem, *CbcOrderItem, *EncounterExtra, *ConsultService, *ReportFolder;
    const char *AutoPrimaryCode, *AutoPrimaryText, *AutoSecondaryCode, *AutoSecondaryText;
    // This and the two settings below have defaults, so a clinic may leave them out; Halden names
    // only this one, Northfield only the other two.
    int EraseDays = 0;      // the erase parameter; 0: none defined
    int VisitSummary = 1;   // the summary before filing; Northfield files straight away
    int DosingCalendar = 1; // the letter's calendar page; Northfield prints the letter alone
};

// Designated initialisers must follow the order in which the fields are declared, so moving a
// field in TDemoClinic means moving it in both entries. A field left out without a default of its
// own would be zero or a null pointer.
const TDemoClinic kClinics[] = {
    {.Id = 1,
     .Name = "HALDEN ANTICOAGULATION CLINIC",
     .Location = "512",
     .ClinicKey = "512;HALDEN ANTICOAG",
     .IntakeNoteTitle = "ANTICOAGULATION INTAKE NOTE",
     .InterimNoteTitle = "ANTICOAGULATION INTERIM NOTE",
     .DischargeNoteTitle = "ANTICOAGULATION DISCHARGE NOTE",
     .PhoneSimpleCode = "99441",
     .SubsequentOfficeCode = "99212",
     .PhoneComplexCode = "99442",
     .OrientationClassCode = "99078",
     .InitialOfficeCode = "99202",
     .ConsultEnabled = 1,
     .EncounterEnabled = 1,
     .LetterSentCode = "99080",
     .LetterSiteAddress1 = "Halden Medical Center",
     .LetterSiteAddress2 = "1200 Harbour Road",
     .LetterSiteAddress3 = "Halden, ME 04101",
     .LetterSignerName = "Anna Lindqvist, PharmD",
     .LetterSignerTitle = "Clinical Pharmacist Practitioner",
     .LetterClinicName = "Anticoagulation Clinic",
     .LetterPhone = "207-555-0100",
     .LetterFax = "207-555-0101",
     .LetterHeading = "HALDEN MEDICAL CENTER",
     .DefaultPillStrength = "5",
     .AppointmentTimeEnabled = 1,
     .LetterTollFree = "1-800-555-0199",
     .FaceToFaceLocation = "ANTICOAG CLINIC",
     .PhoneLocation = "ANTICOAG PHONE",
     .NoFileLocation = "ANTICOAG NO COUNT",
     .InrOrderItem = "PROTIME/INR",
     .CbcOrderItem = "CBC",
     .EncounterExtra = "1",
     .ConsultService = "ANTICOAGULATION CONSULT",
     .ReportFolder = "reports/",
     .AutoPrimaryCode = "Z79.01",
     .AutoPrimaryText = "Long term (current) use of anticoagulants",
     .AutoSecondaryCode = "",
     .AutoSecondaryText = "",
     .EraseDays = 60},
    {.Id = 2,
     .Name = "NORTHFIELD CBOC ANTICOAG",
     .Location = "613",
     .ClinicKey = "613;NORTHFIELD ANTICOAG",
     .IntakeNoteTitle = "ANTICOAGULATION INTAKE NOTE",
     .InterimNoteTitle = "ANTICOAGULATION TELEPHONE NOTE",
     .DischargeNoteTitle = "ANTICOAGULATION DISCHARGE NOTE",
     .PhoneSimpleCode = "99441",
     .SubsequentOfficeCode = "99212",
     .PhoneComplexCode = "99442",
     .OrientationClassCode = "99078",
     .InitialOfficeCode = "99202",
     .ConsultEnabled = 0,
     .EncounterEnabled = 1,
     .LetterSentCode = "99080",
     .LetterSiteAddress1 = "Northfield Outpatient Clinic",
     .LetterSiteAddress2 = "45 Mill Street",
     .LetterSiteAddress3 = "Northfield, ME 04062",
     .LetterSignerName = "Tom Arneson, RN",
     .LetterSignerTitle = "Anticoagulation Nurse",
     .LetterClinicName = "Northfield Anticoagulation",
     .LetterPhone = "207-555-0200",
     .LetterFax = "207-555-0201",
     .LetterHeading = "NORTHFIELD OUTPATIENT CLINIC",
     .DefaultPillStrength = "2.5",
     .AppointmentTimeEnabled = 0,
     .LetterTollFree = "",
     .FaceToFaceLocation = "NF ANTICOAG",
     .PhoneLocation = "NF ANTICOAG PHONE",
     .NoFileLocation = "NF ANTICOAG NO COUNT",
     .InrOrderItem = "PROTIME/INR",
     .CbcOrderItem = "",
     .EncounterExtra = "",
     .ConsultService = "",
     .ReportFolder = "reports/",
     .AutoPrimaryCode = "",
     .AutoPrimaryText = "",
     .AutoSecondaryCode = "",
     .AutoSecondaryText = "",
     .VisitSummary = 0,
     .DosingCalendar = 0},
};

// Files the clinics in three passes: the main columns in one INSERT, then the erase window, then
// the two settings of this server. The ids come from the table and not from the database.
void SeedClinics(TStore& s) {
    // Columns, placeholders and the values below are matched by position alone. A new column needs
    // its place in all three, at the same point in the order.
    const char* sql = "INSERT INTO clinics (id, name, location, clinic_key, intake_note_title, "
                      "interim_note_title, "
                      "discharge_note_title, phone_simple_code, subsequent_office_code, "
                      "phone_complex_code, orientation_class_code, "
                      "initial_office_code, consult_enabled, encounter_enabled, letter_sent_code, "
                      "letter_site_address1, "
                      "letter_site_address2, letter_site_address3, letter_signer_name, "
                      "letter_signer_title, letter_clinic_name, "
                      "letter_phone, letter_fax, letter_heading, default_pill_strength, "
                      "appointment_time_enabled, letter_toll_free, "
                      "face_to_face_location, phone_location, no_file_location, inr_order_item, "
                      "cbc_order_item, encounter_extra, "
                      "consult_service, report_folder, auto_primary_code, auto_primary_text, "
                      "auto_secondary_code, auto_secondary_text) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Makes a QString of each literal, so "" arrives as an empty string and not as a null pointer.
    const auto t = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
    for (const TDemoClinic& c : kClinics)
        s.Exec(sql, {c.Id,
                     t(c.Name),
                     t(c.Location),
                     t(c.ClinicKey),
                     t(c.IntakeNoteTitle),
                     t(c.InterimNoteTitle),
                     t(c.DischargeNoteTitle),
                     t(c.PhoneSimpleCode),
                     t(c.SubsequentOfficeCode),
                     t(c.PhoneComplexCode),
                     t(c.OrientationClassCode),
                     t(c.InitialOfficeCode),
                     c.ConsultEnabled,
                     c.EncounterEnabled,
                     t(c.LetterSentCode),
                     t(c.LetterSiteAddress1),
                     t(c.LetterSiteAddress2),
                     t(c.LetterSiteAddress3),
                     t(c.LetterSignerName),
                     t(c.LetterSignerTitle),
                     t(c.LetterClinicName),
                     t(c.LetterPhone),
                     t(c.LetterFax),
                     t(c.LetterHeading),
                     t(c.DefaultPillStrength),
                     c.AppointmentTimeEnabled,
                     t(c.LetterTollFree),
                     t(c.FaceToFaceLocation),
                     t(c.PhoneLocation),
                     t(c.NoFileLocation),
                     t(c.InrOrderItem),
                     t(c.CbcOrderItem),
                     t(c.EncounterExtra),
                     t(c.ConsultService),
                     t(c.ReportFolder),
                     t(c.AutoPrimaryCode),
                     t(c.AutoPrimaryText),
                     t(c.AutoSecondaryCode),
                     t(c.AutoSecondaryText)});
    // Northfield's 0 is not written; its column keeps whatever the schema gives it, which is how a
    // clinic without an erase parameter is shown.
    for (const TDemoClinic& c : kClinics)
        if (c.EraseDays > 0)
            s.Exec("UPDATE clinics SET erase_days = ? WHERE id = ?", {c.EraseDays, c.Id});
    // Written for both clinics, zeros included, because here 0 is a setting of its own: Northfield
    // turns both off.
    for (const TDemoClinic& c : kClinics)
        s.Exec("UPDATE clinics SET visit_summary = ?, dosing_calendar = ? WHERE id = ?",
               {c.VisitSummary, c.DosingCalendar, c.Id});
}

// Each row is name, ICD-9-CM code, ICD-10-CM code. Names and ICD-10 codes are repeated by hand in
// the patients' records below ("A Fib=I48.91"), so a change here has to be made there too.
void SeedIndications(TStore& s) {
    const char* rows[][3] = {{"A Fib", "427.31", "I48.91"},
                             {"A Flutter", "427.32", "I48.92"},
                             {"CVA", "434.91", "I63.9"},
                             {"DVT", "453.40", "I82.409"},
                             {"Hypercoag state", "289.81", "D68.59"},
                             {"PE", "415.19", "I26.99"},
                             {"TIA", "435.9", "G45.9"},
                             {"Valve-tissue", "V42.2", "Z95.3"},
                             {"Valve-Mech", "V43.3", "Z95.2"},
                             {"Long term anticoagulant use", "V58.61", "Z79.01"}};
    // Counts up before use, so the first row gets 1; the list is shown in this order and not by
    // name.
    qint64 seq = 0;
    for (const auto& r : rows)
        s.Exec("INSERT INTO indications (seq, name, icd9_code, icd10_code) VALUES (?, ?, ?, ?)",
               {++seq, QString::fromLatin1(r[0]), QString::fromLatin1(r[1]),
                QString::fromLatin1(r[2])});
}

// The goals commonly recommended for warfarin by indication, ICD-10-CM and ICD-9-CM alike; the
// clinic may change them. Stroke, TIA and plain long-term use have no single usual goal.
void SeedUsualGoals(TStore& s) {
    // The codes are prefixes, short enough to cover the codes of the indications: "I48" fits both
    // I48.91 and I48.92, and "415.1" fits 415.19.
    const char* rows[][2] = {
        {"I48", "2.0-3.0"},    {"427.3", "2.0-3.0"},  // atrial fibrillation and flutter
        {"I82", "2.0-3.0"},    {"453", "2.0-3.0"},    // venous thrombosis
        {"I26", "2.0-3.0"},    {"415.1", "2.0-3.0"},  // pulmonary embolism
        {"Z86.71", "2.0-3.0"}, {"V12.51", "2.0-3.0"}, // history of venous thromboembolism
        {"D68.5", "2.0-3.0"},  {"D68.6", "2.0-3.0"},  {"289.81", "2.0-3.0"}, // thrombophilia
        {"Z95.2", "2.5-3.5"},  {"V43.3", "2.5-3.5"}, // mechanical heart valve
        {"Z95.3", "2.0-3.0"},  {"V42.2", "2.0-3.0"}, // tissue heart valve
    };
    // Gives each clinic its own copy, so one can change its goals without touching the other's.
    // The ids are read from the table, so the clinics have to be filed first; with none there,
    // this would add nothing and raise no error.
    for (const auto& clinic : s.Query("SELECT id FROM clinics ORDER BY id"))
        for (const auto& r : rows)
            s.Exec("INSERT INTO usual_goals (clinic_id, code_prefix, goal) VALUES (?, ?, ?)",
                   {clinic[0], QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
}

// A row of the patient file, filled by position in SeedDemoClinic, so the order of the fields
// matters: most are plain text, and two swapped ones would still compile.
struct TPatient {
    // The records, memos, histories and updates below repeat these numbers as literals.
    qint64 Dfn;
    const char* Name;
    const char* Sex;
    QDate Born;
    const char* Ssn;
    const char* Street;
    const char* City;
    const char* Zip;
    const char* Home;
    // Empty when there is none, as for 1002 and 1004.
    const char* Work;
};

// Files the permanent address only; the state is the same for all and is written into the
// statement. Temporary addresses and the bad-address flag are set by separate updates afterwards.
void InsertPatient(TStore& s, const TPatient& p) {
    s.Exec("INSERT INTO patients (dfn, name, sex, dob_day, ssn, street1, city, state, zip, "
           "home_phone, work_phone) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, 'ME', ?, ?, ?)",
           {p.Dfn, QString::fromLatin1(p.Name), QString::fromLatin1(p.Sex), FromDate(p.Born),
            QString::fromLatin1(p.Ssn), QString::fromLatin1(p.Street), QString::fromLatin1(p.City),
            QString::fromLatin1(p.Zip), QString::fromLatin1(p.Home), QString::fromLatin1(p.Work)});
}

// The clinic's own record of a patient, apart from the patient file. A patient without one is not
// enrolled: the clinic reports start from these records, and a complication filed for such a
// patient is refused.
struct TRecord {
    qint64 Dfn;
    qint64 Clinic;
    // Dates are kept here as display text. Indication is "name=code". StopDate does double duty:
    // "Inactive" marks a discharged patient, whom the clinic reports leave out, while the active
    // ones carry "Indefinite".
    QString Goal, Indication, NextAppointment, StartDate, StopDate, Duration, Signed, Orientation;
    int Complexity = 0, MessagePermission = 0, MorningMeds = 0;
    // EntryStatus repeats the status of an entry that is still open, as for 1003; it is empty for
    // the others.
    QString EntryStatus, NoDrawDays;
    int Bridging = 0;
};

// Stores the next appointment twice, as text and as a server day worked out from that text, so the
// two cannot disagree. Each record is marked as last updated by user 101, also those of the clinic
// where 102 works.
void InsertRecord(TStore& s, const TRecord& r) {
    s.Exec("INSERT INTO ac_records (patient_id, clinic_id, goal, indication, next_appointment, "
           "next_appointment_day, "
           "start_date, stop_date, duration, signed_agreement, orientation_date, complexity, "
           "message_permission, "
           "morning_meds, entry_status, no_draw_days, bridging, updated_by) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 101)",
           {r.Dfn, r.Clinic, r.Goal, r.Indication, r.NextAppointment,
            FromDate(ServerDate::ParseDateText(r.NextAppointment)), r.StartDate, r.StopDate,
            r.Duration, r.Signed, r.Orientation, r.Complexity, r.MessagePermission, r.MorningMeds,
            r.EntryStatus, r.NoDrawDays, r.Bridging});
}

// Files one kind of memo, its lines numbered from 1 in the order given. It only adds, so calling
// it twice for the same patient and kind would use the same numbers again.
void InsertMemo(TStore& s, qint64 dfn, const char* kind, const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        s.Exec("INSERT INTO record_lines (patient_id, kind, seq, text) VALUES (?, ?, ?, ?)",
               {dfn, QString::fromLatin1(kind), qint64(i + 1), lines[i]});
}

// Moves a Saturday or Sunday on to Monday and leaves other days alone (Qt counts Monday as 1 and
// Sunday as 7). The result is never earlier than the day given, but may be two days later:
// Saturday the 6th becomes Monday the 8th.
QDate Weekday(QDate d) {
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}

// Service connection and the visit-related questions asked at the clinics' counted locations:
// 1001 is service connected and asked four questions at Halden, 1005 one at Northfield; the
// others have nothing on file and are asked nothing.
void SeedServiceConnection(TStore& s) {
    // Locations and Questions are combined, each question at each location: two by four makes
    // eight rows for 1001, two by one makes two for 1005.
    const struct {
        qint64 Dfn;
        QStringList Lines;
        QStringList Locations, Questions;
    } patients[] = {
        {1001,
         {QStringLiteral("SC Percent: 40%"), QStringLiteral("Rated Disabilities:"),
          QStringLiteral("  Lumbosacral or cervical strain (20% SC)"),
          QStringLiteral("  Tinnitus (10% SC)"),
          QStringLiteral("  Hypertensive vascular disease (10% SC)")},
         {QStringLiteral("ANTICOAG CLINIC"), QStringLiteral("ANTICOAG PHONE")},
         {QStringLiteral("SC"), QStringLiteral("AO"), QStringLiteral("MST"), QStringLiteral("CV")}},
        {1005,
         {QStringLiteral("SC Percent: 0%"), QStringLiteral("Rated Disabilities:"),
          QStringLiteral("  Scars, other (0% SC)")},
         {QStringLiteral("NF ANTICOAG"), QStringLiteral("NF ANTICOAG PHONE")},
         {QStringLiteral("SC")}},
    };
    // The disability lines are display text numbered from 1. Each question is filed as allowed and
    // with 0 as its default answer.
    for (const auto& p : patients) {
        for (qsizetype i = 0; i < p.Lines.size(); ++i)
            s.Exec("INSERT INTO service_connection_lines (patient_id, seq, text) VALUES (?, ?, ?)",
                   {p.Dfn, qint64(i + 1), p.Lines[i]});
        for (const QString& location : p.Locations)
            for (const QString& question : p.Questions)
                s.Exec("INSERT INTO visit_questions (patient_id, location, question, allow, dflt) "
                       "VALUES (?, ?, ?, 1, 0)",
                       {p.Dfn, location, question});
    }
}

// Fixed text, not read from the database: when the seeding of a patient changes, the matching line
// has to be changed by hand.
QStringList Description() {
    return {QStringLiteral("demo patients:"),
            QStringLiteral(
                "  1001 HALVORSEN,INGRID M  about 10 years of visits, outside labs, comments and "
                "complications, a due reminder, an appointment today (DUZ 101's selected patient)"),
            QStringLiteral("  1002 BERGSTROM,NILS      new patient: in the patient file, not in "
                           "the clinic's database; a temporary address that has ended; two pending "
                           "consults"),
            QStringLiteral("  1003 DAHL,KAREN          an entry saved temporarily, waiting to be "
                           "completed; an unsigned note"),
            QStringLiteral("  1004 ERIKSEN,PAUL J      discharged from the clinic"),
            QStringLiteral("  1005 FOSS,MARTA          bad-address flag and a temporary address in "
                           "force; complex patient"),
            DemoPopulationDescription()};
}

} // namespace

} // namespace Clinical

// Defined outside the namespace because clinical.h declares it globally; the using directive
// reaches the helpers above. The rows are filed in order of need: clinics and code lists, the
// patient file, then for each enrolled patient the history followed by the record that quotes its
// dates, and last the generated population.
QStringList SeedDemoClinic(TStore& store) {
    using namespace Clinical;
    // One row in either table is enough to leave the database as it is. The description is
    // returned all the same, so the caller has its lines to print on later starts too.
    if (store.QueryOne("SELECT 1 FROM clinics") || store.QueryOne("SELECT 1 FROM patients"))
        return Description();
    // Read once and handed on, so that a seeding that runs past midnight still lays out its dates
    // from a single day.
    const QDate today = ServerDate::Now().date();
    // Everything is filed inside one Write. If only part of the rows were to stay behind, the
    // check above would find a clinic at the next start and take the database for fully seeded.
    store.Write([&] {
        // Has to come before the usual goals, which are filed for each clinic found in the table.
        SeedClinics(store);
        SeedIndications(store);
        SeedUsualGoals(store);
        Lexicon::LoadDemo(store);
        LoadDemoDoseProtocol(store);
        // The patients are filed before their histories and records, which refer to them by
        // number. The last four digits of each social security number repeat the patient number,
        // so the lines of the follow-up report, which show those digits, are easy to match.
        InsertPatient(store,
                      {1001, "HALVORSEN,INGRID M", "F", QDate(1951, 4, 12), "666121001",
                       "14 Fjord Street", "Halden", "04101", "207-555-0111", "207-555-0112"});
        // 1002 gets no history and no InsertRecord below, and that absence is what makes him a new
        // patient. Adding a record would enrol him and spoil the case.
        InsertPatient(store, {1002, "BERGSTROM,NILS", "M", QDate(1962, 9, 3), "666341002",
                              "88 Pine Hill Road", "Northfield", "04062", "207-555-0121", ""});
        InsertPatient(store, {1003, "DAHL,KAREN", "F", QDate(1970, 1, 28), "666561003",
                              "3 Birch Lane", "Halden", "04101", "207-555-0131", "207-555-0132"});
        InsertPatient(store, {1004, "ERIKSEN,PAUL J", "M", QDate(1948, 11, 19), "666781004",
                              "270 Shore Drive", "Northfield", "04062", "207-555-0141", ""});
        InsertPatient(store,
                      {1005, "FOSS,MARTA", "F", QDate(1957, 6, 7), "666901005", "9 Quarry Road",
                       "Northfield", "04062", "207-555-0151", "207-555-0152"});

        // 1002 stayed at a temporary address that has ended: the official one is in force again.
        store.Exec("UPDATE patients SET temp_street1 = '12 Harbour View', temp_city = 'Halden', "
                   "temp_state = 'ME', "
                   "temp_zip = '04101', temp_start_day = ?, temp_end_day = ? WHERE dfn = 1002",
                   {FromDate(today.addMonths(-4)), FromDate(today.addDays(-30))});

        // 1001: the long history.
        THistoryPlan long1001;
        long1001.Patient = 1001;
        long1001.Clinic = 1;
        // Moved to a weekday, as a clinic visit would be. The record below takes the same date as
        // its start and puts the orientation two days later.
        long1001.First = Weekday(today.addYears(-10));
        // Ends ten days back, ahead of the appointment booked for today.
        long1001.Until = today.addDays(-10);
        long1001.Indication = QStringLiteral("A Fib");
        long1001.OutsideEvery = 9;
        long1001.ComplicationEvery = 23;
        // A past complex spell of seven months: seeded on 15 March 2026 it would run from 15 March
        // to 15 October 2022. The record below therefore has complexity 0.
        long1001.ComplexFrom = today.addYears(-4);
        long1001.ComplexUntil = today.addYears(-4).addMonths(7);
        // Each history is seeded with its patient's number, a fixed value, which keeps it the same
        // from run to run on a given day.
        long1001.Seed = 1001;
        // Runs before InsertRecord because the record's next appointment is the draw date that the
        // history arrives at.
        const THistoryResult h1 = SeedHistory(store, long1001);
        // Filled by position: after the orientation date come complexity, message permission,
        // morning medication, entry status, days without draws and bridging. The 1 at the end goes
        // with the "bridging" memo below.
        InsertRecord(store, {1001, 1, QStringLiteral("2.0-3.0"), QStringLiteral("A Fib=I48.91"),
                             DateText(h1.NextDraw), DateText(long1001.First),
                             QStringLiteral("Indefinite"), QStringLiteral("Lifelong"),
                             QStringLiteral("Y"), DateText(long1001.First.addDays(2)), 0, 2, 0,
                             QString(), QStringLiteral("3"), 1});
        InsertMemo(store, 1001, "instructions",
                   {QStringLiteral("Takes warfarin at 5 PM."),
                    QStringLiteral("Prefers phone contact after 3 PM.")});
        InsertMemo(store, 1001, "risks",
                   {QStringLiteral("History of GI bleed four years ago."),
                    QStringLiteral("Fall risk: uses a cane.")});
        InsertMemo(store, 1001, "people", {QStringLiteral("Husband Olav Halvorsen, 207-555-0113")});
        InsertMemo(store, 1001, "bridging",
                   {QStringLiteral("Enoxaparin 1 mg/kg twice daily per cardiology."),
                    QStringLiteral("Hold warfarin 5 days before procedures.")});
        // Three days overdue and entered 40 days ago, so it shows as due on the day of seeding.
        // The due date is stored as text and as a day, both from the same expression.
        store.Exec("INSERT INTO reminders (patient_id, due_date, due_day, entered_by, entered_dt) "
                   "VALUES (1001, ?, ?, 101, ?)",
                   {DateText(today.addDays(-3)), FromDate(today.addDays(-3)),
                    FromDate(today.addDays(-40))});
        store.Exec(
            "INSERT INTO reminder_lines (patient_id, seq, text) VALUES (1001, 1, ?), (1001, 2, ?)",
            {QStringLiteral("Check CBC with the next draw."),
             QStringLiteral("Ask about the colonoscopy date for a bridging plan.")});
        // Today's visit, a follow-up booked in three weeks (which completing today's visit
        // erases) and a review beyond the clinic's erase window.
        for (const auto& [days, time] : std::vector<std::pair<int, QTime>>{
                 {0, QTime(9, 30)}, {21, QTime(10, 0)}, {150, QTime(11, 0)}})
            store.Exec("INSERT INTO appointments (patient_id, clinic_id, appointment_dt, status) "
                       "VALUES (1001, 1, ?, 'SCHEDULED')",
                       {ServerDate::FromDateTime(
                           QDateTime(days == 0 ? today : Weekday(today.addDays(days)), time))});
        // Each pair is days back from today and the INR. Both recent results lie well inside a
        // period of 90 days, the oldest more than a year back.
        for (const auto& [days, value] :
             std::vector<std::pair<int, const char*>>{{400, "2.2"}, {75, "2.6"}, {40, "3.4"}})
            InsertOutsideLab(store, 1001, QString::fromLatin1(value),
                             FromDate(today.addDays(-days)), QStringLiteral("PINE RIDGE HOSPITAL"),
                             QStringLiteral("207-555-0160"), QStringLiteral("207-555-0161"));

        // 1003: a few visits, the latest saved temporarily today.
        THistoryPlan temp1003;
        temp1003.Patient = 1003;
        temp1003.Clinic = 1;
        temp1003.First = Weekday(today.addMonths(-5));
        // Stops two weeks back, so that the unfinished entry filed below for today is the
        // patient's latest.
        temp1003.Until = today.addDays(-14);
        // The same goal is written out again in today's entry, in the record and in the note text;
        // the four have to agree. It is also the usual goal seeded for a mechanical valve, so
        // nothing about it stands out.
        temp1003.Goal = QStringLiteral("2.5-3.5");
        temp1003.Indication = QStringLiteral("Valve-Mech");
        temp1003.StartWeeklyMg = 40;
        temp1003.MissedVisits = false;
        temp1003.Seed = 1003;
        // The result is not needed here: the record below gives today as the next appointment
        // instead of the draw date from the history.
        SeedHistory(store, temp1003);
        // "TEMPSAVE" keeps this entry out of the figures that ask for completed entries, the
        // percentage in goal and the time in range, and a complication would join the last
        // completed entry instead. The returned id ties the laboratory result below to it.
        const qint64 inProgress = InsertEntry(
            store, 1003, 1, today, QTime(8, 45), QStringLiteral("2.3"), QStringLiteral("VOZA"), 5,
            40, QStringLiteral("In person"), 101, QStringLiteral("Valve-Mech"),
            QStringLiteral("2.5-3.5"), 0, false, QStringLiteral("TEMPSAVE"),
            {QStringLiteral("Pt reports dark stools; checking with the provider."),
             QStringLiteral("ENTRY IN PROGRESS - ") + DemoInitials(store, 101).toLower()});
        // Repeats the value, time and place of the entry above, since both stand for the same
        // draw.
        InsertLabResult(store, 1003, QStringLiteral("INR"), QStringLiteral("2.3"),
                        ServerDate::FromDateTime(QDateTime(today, QTime(8, 45))),
                        QStringLiteral("VOZA"), inProgress);
        // The entry status here must match the open entry's; the two are separate columns, and
        // nothing in the seeding derives one from the other.
        InsertRecord(store,
                     {1003, 1, QStringLiteral("2.5-3.5"), QStringLiteral("Valve-Mech=Z95.2"),
                      DateText(today), DateText(temp1003.First), QStringLiteral("Indefinite"),
                      QStringLiteral("Lifelong"), QStringLiteral("Y"), DateText(temp1003.First), 0,
                      0, 1, QStringLiteral("TEMPSAVE"), QString(), 0});
        // The id is fixed because the line of text below names it. Title and location are those of
        // clinic 1, the visit time is that of the open entry, and the note was created five
        // minutes later.
        store.Exec("INSERT INTO notes (id, patient_id, title, author, status, visit_dt, location, "
                   "created_dt) "
                   "VALUES (5001, 1003, 'ANTICOAGULATION INTERIM NOTE', 101, 'UNSIGNED', ?, "
                   "'ANTICOAG CLINIC', ?)",
                   {ServerDate::FromDateTime(QDateTime(today, QTime(8, 45))),
                    ServerDate::FromDateTime(QDateTime(today, QTime(8, 50)))});
        store.Exec(
            "INSERT INTO note_lines (note_id, seq, text) VALUES (5001, 1, ?)",
            {QStringLiteral(
                "INR 2.3 today, below goal 2.5-3.5. Dark stools reported; provider consulted.")});

        // 1004: treated for a year, discharged eight months ago.
        THistoryPlan done1004;
        done1004.Patient = 1004;
        done1004.Clinic = 2;
        // From twenty months ago to eight months ago makes the twelve months that the record and
        // the closing comment speak of.
        done1004.First = Weekday(today.addMonths(-20));
        done1004.Until = today.addMonths(-8);
        done1004.Indication = QStringLiteral("DVT");
        // The strength is Northfield's default, and the starting dose fits it: 30 mg a week is
        // twelve tablets of 2.5 mg.
        done1004.PillStrength = 2.5;
        done1004.StartWeeklyMg = 30;
        // Must be the same user who signs the closing entry below.
        done1004.Clinician = 102;
        done1004.Seed = 1004;
        const THistoryResult h4 = SeedHistory(store, done1004);
        // Reckoned from the last visit the history really has and not from the planned end, so the
        // discharge always follows it by three weeks.
        const QDate discharged = h4.LastVisit.addDays(21);
        // The closing entry is completed but has no INR and a weekly dose of 0. The empty INR
        // would keep it out of the time in range even if the patient were active.
        InsertEntry(store, 1004, 2, discharged, QTime(10, 0), QString(), QString(), 2.5, 0,
                    QStringLiteral("Phone"), 102, QStringLiteral("DVT"), QStringLiteral("2.0-3.0"),
                    0, false, QStringLiteral("COMPLETE"),
                    {QStringLiteral("Completed 12 months of therapy; warfarin stopped."),
                     QStringLiteral("Patient d/c'd from clinic - ") + DemoInitials(store, 102)});
        // "Inactive" is what discharges the patient: the percentage in goal, the follow-up list
        // and the time in range all skip such a record. There is no next appointment either.
        InsertRecord(store, {1004, 2, QStringLiteral("2.0-3.0"), QStringLiteral("DVT=I82.409"),
                             QString(), DateText(done1004.First), QStringLiteral("Inactive"),
                             QStringLiteral("12 months"), QStringLiteral("Y"),
                             DateText(done1004.First), 2, 0, 0, QString(), QString(), 0});
        // Dated to the last visit and, unlike the INR of 1003, given no entry to belong to.
        InsertLabResult(store, 1004, QStringLiteral("HCT"), QStringLiteral("41.5"),
                        ServerDate::FromDateTime(QDateTime(h4.LastVisit, QTime(9, 0))),
                        QStringLiteral("VOZA"));

        // 1005: bad address flag, temporarily at another address; complex.
        store.Exec("UPDATE patients SET bad_address = 1, temp_street1 = 'c/o Lake Cottage', "
                   "temp_street2 = 'Route 9', "
                   "temp_city = 'Bridgton', temp_state = 'ME', temp_zip = '04009', temp_start_day "
                   "= ?, temp_end_day = ? "
                   "WHERE dfn = 1005",
                   {FromDate(today.addDays(-20)), FromDate(today.addDays(60))});
        THistoryPlan complex1005;
        complex1005.Patient = 1005;
        complex1005.Clinic = 2;
        complex1005.First = Weekday(today.addMonths(-7));
        complex1005.Until = today.addDays(-7);
        complex1005.Indication = QStringLiteral("PE");
        complex1005.PillStrength = 2.5;
        // Eleven tablets of 2.5 mg a week.
        complex1005.StartWeeklyMg = 27.5;
        complex1005.Goal = QStringLiteral("2.5-3.5");
        // Complex from the first visit up to today, which is why the record below has complexity
        // 1, whereas the spell of 1001 is over.
        complex1005.ComplexFrom = complex1005.First;
        complex1005.ComplexUntil = today;
        complex1005.ComplicationEvery = 4;
        complex1005.Seed = 1005;
        // As for 1001, the record needs the next draw date, so the history goes first.
        const THistoryResult h5 = SeedHistory(store, complex1005);
        // A goal above the usual one for a pulmonary embolism (the window notes it).
        InsertRecord(store, {1005, 2, QStringLiteral("2.5-3.5"), QStringLiteral("PE=I26.99"),
                             DateText(h5.NextDraw), DateText(complex1005.First),
                             QStringLiteral("Indefinite"), QStringLiteral("Indefinite"),
                             QStringLiteral("N"), DateText(complex1005.First), 1, 0, 0, QString(),
                             QStringLiteral("24"), 0});
        // A follow-up at a clinic without an erase parameter.
        store.Exec("INSERT INTO appointments (patient_id, clinic_id, appointment_dt, status) "
                   "VALUES (1005, 2, ?, 'SCHEDULED')",
                   {ServerDate::FromDateTime(QDateTime(Weekday(today.addDays(14)), QTime(10, 0)))});
        // Goes with the temporary address set above, which runs for another 60 days.
        InsertMemo(store, 1005, "instructions",
                   {QStringLiteral("Staying at the lake cottage until further notice.")});
        InsertMemo(store, 1005, "risks",
                   {QStringLiteral("Chronic kidney disease stage 3."),
                    QStringLiteral("Takes amiodarone.")});

        // Uses the location names of both clinics and the numbers 1001 and 1005, so it comes after
        // both are filed.
        SeedServiceConnection(store);
        // The clinician without the PROVIDER key has a default co-signer (when the demo users
        // are there).
        store.Exec("INSERT INTO default_cosigners (duz, cosigner) SELECT 102, 103 WHERE "
                   "(SELECT count(*) FROM users WHERE duz IN (102, 103)) = 2");
        // ... and needs one for every note title; the other clinicians sign alone.
        store.Exec("INSERT INTO cosign_requirements (title, duz) SELECT DISTINCT t.title, 102 FROM "
                   "(SELECT intake_note_title AS title FROM clinics UNION SELECT "
                   "interim_note_title FROM clinics UNION SELECT discharge_note_title FROM "
                   "clinics) t WHERE t.title <> '' AND EXISTS (SELECT 1 FROM users WHERE duz = "
                   "102)");
        // The new patient was referred twice: two pending consults an intake note may resolve.
        const struct {
            // Counted back from today, so the referrals stay recent whenever the demo is seeded:
            // the second follows the first by a week.
            int DaysAgo;
            const char* Text;
        } consults[] = {
            {12, "Start warfarin for new atrial fibrillation; please enroll."},
            {5, "Second request: anticoagulation management after cardioversion."},
        };
        // The service name in the statement is Halden's ConsultService written out again; the two
        // should change together. Northfield has consults turned off and names no service.
        for (const auto& c : consults)
            store.Exec(
                "INSERT INTO consults (patient_id, service, status, requested_dt, text) "
                "VALUES (1002, 'ANTICOAGULATION CONSULT', 'PENDING', ?, ?)",
                {ServerDate::FromDateTime(QDateTime(today.addDays(-c.DaysAgo), QTime(9, 30))),
                 QString::fromLatin1(c.Text)});
        // Comes last, when the clinics, code lists, dose protocol and named patients are all in
        // place.
        SeedDemoPopulation(store, today);
    });
    // The same lines as for a database that was already filled, so the caller cannot tell from
    // them whether anything was written.
    return Description();
}
