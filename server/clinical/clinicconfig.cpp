// Clinics and their configuration: "KXPLSET GETCLINS", "KXPLSET GET", "KXPLSET INDICS",
// "KXPLSET USUALGOAL".
// Diagnoses are coded in ICD-10-CM for encounters from 1 Oct 2015 on, in ICD-9-CM before.

#include "clinicalrows.h"
#include "serverdate.h"

namespace Clinical {

namespace {

const QDate Icd10From(2015, 10, 1);

// The time of day plays no part: any moment on 1 Oct 2015 answers true, any on 30 Sep 2015 false.
// An empty or unreadable date-time is judged as today, so a request that sends no encounter date
// still gets one of the two code sets.
bool Icd10Active(const QString& encounterDateTime) {
    QDate day = ServerDate::ToDateTime(encounterDateTime.trimmed()).date();
    if (!day.isValid()) day = ServerDate::Now().date();
    return day >= Icd10From;
}

// Only clinics whose letter heading is set count as configured.
QStringList ClinicList(TCallEnv& env) {
    const auto rows = env.Store.Query("SELECT name, clinic_key FROM clinics WHERE active = 1 AND "
                                      "letter_heading <> '' ORDER BY name");
    // The count goes first, so with no configured clinic the answer is the single line "0".
    QStringList lines{QString::number(rows.size())};
    for (const auto& r : rows)
        lines << Line({Piece(r[0]), Piece(r[1])});
    return lines;
}

// Answers four lines for the clinic of the key. The pieces are picked by column number, v(0) being
// the first column selected, so a new column belongs at the end of the SELECT; one put in the
// middle would shift the pieces after it.
QStringList ClinicConfiguration(TCallEnv& env) {
    const qint64 clinic = ClinicByKey(env.Store, env.Request.Literal(0));
    const auto c =
        clinic > 0 ? env.Store.QueryOne("SELECT name, location, clinic_key, intake_note_title, "
                                        "interim_note_title, discharge_note_title, "
                                        "phone_simple_code, subsequent_office_code, "
                                        "phone_complex_code, orientation_class_code, "
                                        "initial_office_code, consult_enabled, encounter_enabled, "
                                        "letter_sent_code, letter_site_address1, "
                                        "letter_site_address2, letter_site_address3, "
                                        "letter_signer_name, letter_signer_title, "
                                        "letter_clinic_name, letter_phone, letter_fax, "
                                        "letter_heading, default_pill_strength, "
                                        "appointment_time_enabled, letter_toll_free, "
                                        "face_to_face_location, phone_location, no_file_location, "
                                        "inr_order_item, cbc_order_item, encounter_extra, "
                                        "consult_service, report_folder, auto_primary_code, "
                                        "auto_primary_text, auto_secondary_code, "
                                        "auto_secondary_text, visit_summary, dosing_calendar "
                                        "FROM clinics "
                                        "WHERE id = ?",
                                        {clinic})
                   : std::nullopt;
    // An unknown key is no error: 17 carets make 18 empty pieces, as many as the first line has
    // for a real clinic, and three empty lines keep the answer at four.
    if (!c) return {QString(17, QLatin1Char('^')), QString(), QString(), QString()};
    const auto v = [&](int i) { return Piece((*c)[size_t(i)]); };
    // The empty piece after v(13) holds a position; without it the three site address lines would
    // each move up by one.
    const QString line1 = Line({v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10),
                                v(11), v(12), v(13), QString(), v(14), v(15), v(16)});
    // Phone and fax share the fourth piece, parted by "|".
    const QString line2 =
        Line({v(17), v(18), v(19), v(20) + QLatin1Char('|') + v(21), v(22), v(23), v(24), v(25)});
    // Three pieces are placeholders (the third, fourth and seventh). The eleventh is not stored:
    // it tells whether the encounter date in the second parameter falls under ICD-10.
    const QString line3 =
        Line({v(26) + QLatin1Char('|') + v(27) + QLatin1Char('|') + v(28),
              v(29) + QLatin1Char('|') + v(30), QString(), QString(), v(31), v(32), QString(),
              v(33), v(34), v(35),
              Icd10Active(env.Request.Literal(1)) ? QStringLiteral("1") : QStringLiteral("0")});
    // This server's own pieces after the automatic secondary diagnosis: the visit summary and
    // the dosing calendar settings.
    const QString line4 = Line({v(36), v(37), v(38), v(39)});
    return {line1, line2, line3, line4};
}

// The encounter date picks the code column, so an old encounter is offered ICD-9 codes; names and
// order are the same either way.
QStringList Indications(TCallEnv& env) {
    const bool icd10 = Icd10Active(env.Request.Literal(0));
    const auto rows =
        env.Store.Query(icd10 ? "SELECT name, icd10_code FROM indications ORDER BY seq, id"
                              : "SELECT name, icd9_code FROM indications ORDER BY seq, id");
    // Only an empty list answers "0"; otherwise the rows come without a count line, unlike the
    // clinic list.
    if (rows.empty()) return {QStringLiteral("0")};
    QStringList lines;
    for (const auto& r : rows)
        lines << Line({Piece(r[0]), Piece(r[1])});
    return lines;
}

// Code prefix ^ goal, for the clinic of the key; none for an unknown clinic.
QStringList UsualGoals(TCallEnv& env) {
    const qint64 clinic = ClinicByKey(env.Store, env.Request.Literal(0));
    QStringList lines;
    if (clinic <= 0) return lines;
    const auto rows = env.Store.Query(
        "SELECT code_prefix, goal FROM usual_goals WHERE clinic_id = ? ORDER BY code_prefix",
        {clinic});
    for (const auto& r : rows)
        lines << Line({Piece(r[0]), Piece(r[1])});
    return lines;
}

} // namespace

// All four only read, hence the false for "writes".
void RegisterClinicConfigProcedures() {
    AddProcedure("KXPLSET GETCLINS", false, ClinicList);
    AddProcedure("KXPLSET GET", false, ClinicConfiguration);
    AddProcedure("KXPLSET INDICS", false, Indications);
    AddProcedure("KXPLSET USUALGOAL", false, UsualGoals);
}

} // namespace Clinical
