/*
 * Holds the demo users in one fixed table, which SeedDemoUsers writes to the database and
 * DemoUserLines turns into the text printed at start. Both read the same table, so the printed
 * codes match the seeded ones. DatabaseIsEmpty is to be asked first, since the user numbers are
 * fixed and would clash on a second seeding.
 */
#include "demo.h"

#include "procedure.h"
#include "store.h"
#include "users.h"

namespace {

struct TDemoUser {
    qint64 Duz;
    const char* Name;
    const char* StandardName;
    const char* Title;
    const char* Access;
    const char* Verify;
    // Empty when the user has none, but not null: DemoUserLines reads its first character.
    const char* Signature;
    const char* Keys;      // blank-separated
    bool Context;          // may create the anticoagulation context
    bool Expired;          // verify code expired
    const char* Divisions; // "ien" or "ien*" for the default, blank-separated
    int Timeout;
    const char* Selected;
    const char* Note;
};

const TDemoUser kUsers[] = {
    {101, "PRAXIS,ANNA", "Anna Praxis", "CLINICAL PHARMACIST", "PLN1DEMO", "PLN1DEMO!!", "DEMOSIG1",
     "ZKPROGMODE KXES KXELSE PROVIDER", true, false, "1*", 900, "1001", "clinician, every key"},
    {102, "BRANDT,JONAS", "Jonas Brandt", "NURSE", "PLN2DEMO", "PLN2DEMO!!", "DEMOSIG2", "KXELSE",
     true, false, "1*", 900, "", "second clinician, no PROVIDER key"},
    {103, "OKAFOR,CHIDI", "Chidi Okafor", "PHYSICIAN", "PLN3DEMO", "PLN3DEMO!!", "DEMOSIG3",
     "PROVIDER KXES", true, false, "1 2*", 900, "", "two divisions, default NORTH (501)"},
    {104, "LUND,EVA", "Eva Lund", "NURSE", "PLN4DEMO", "PLN4DEMO!!", "", "", true, true, "1*", 900,
     "", "verify code expired: must change it at sign-on"},
    {105, "VANCE,TOM", "Tom Vance", "CLERK", "PLN5DEMO", "PLN5DEMO!!", "", "", false, false, "1*",
     900, "", "no access to the anticoagulation option"},
};

} // namespace

// Looks at the users table only and stops at the first row.
bool DatabaseIsEmpty(TStore& store) {
    return !store.QueryOne("SELECT 1 FROM users LIMIT 1").has_value();
}

void SeedDemoUsers(TStore& store) {
    // PrepareDemo calls this inside a Write of its own, so the two are nested and the users belong
    // to the same unit of work as the clinic data.
    store.Write([&] {
        CreateDivision(store, 1, QStringLiteral("HALDEN MAIN"), QStringLiteral("500"));
        CreateDivision(store, 2, QStringLiteral("HALDEN NORTH"), QStringLiteral("501"));
        for (const TDemoUser& d : kUsers) {
            TNewUser n;
            n.User.Duz = d.Duz;
            n.User.Name = QString::fromLatin1(d.Name);
            n.User.StandardName = QString::fromLatin1(d.StandardName);
            n.User.Title = QString::fromLatin1(d.Title);
            n.User.Service = QStringLiteral("ANTICOAGULATION CLINIC");
            n.User.Language = QStringLiteral("ENGLISH");
            n.User.TimeoutSeconds = d.Timeout;
            // Derived from the user number so that it is the same every time: for 101, 101 * 7 %
            // 1000 = 707, padded to six digits, gives "10101V000707".
            n.User.Vpid =
                QStringLiteral("10%1V%2").arg(d.Duz).arg(d.Duz * 7 % 1000, 6, 10, QLatin1Char('0'));
            n.User.VerifyExpired = d.Expired;
            n.User.SelectedPatient = QString::fromLatin1(d.Selected);
            n.AccessCode = QString::fromLatin1(d.Access);
            n.VerifyCode = QString::fromLatin1(d.Verify);
            n.SignatureCode = QString::fromLatin1(d.Signature);
            n.Keys = QString::fromLatin1(d.Keys).split(u' ', Qt::SkipEmptyParts);
            // A user without this option can sign on, but CreateContext refuses the
            // anticoagulation context.
            if (d.Context) n.Options << AnticoagulationContext;
            // "1 2*" becomes {1, false} and {2, true}. The star is removed from a copy, because
            // div is const and is still needed for the endsWith test.
            for (const QString& div :
                 QString::fromLatin1(d.Divisions).split(u' ', Qt::SkipEmptyParts))
                n.Divisions.append({QString(div).remove(u'*').toLongLong(), div.endsWith(u'*')});
            CreateUser(store, n);
        }
    });
}

// Takes the codes from the table because the database keeps only their hashes.
QStringList DemoUserLines() {
    QStringList lines{QStringLiteral("demo users (access code / verify code / signature code):")};
    for (const TDemoUser& d : kUsers) {
        QString line = QStringLiteral("  %1 %2: %3 / %4")
                           .arg(d.Duz)
                           .arg(QString::fromLatin1(d.Name), QString::fromLatin1(d.Access),
                                QString::fromLatin1(d.Verify));
        // Users without a signature code get a line with two codes instead of three.
        if (*d.Signature) line += QStringLiteral(" / ") + QString::fromLatin1(d.Signature);
        line += QStringLiteral(" - ") + QString::fromLatin1(d.Note);
        lines << line;
    }
    return lines;
}
