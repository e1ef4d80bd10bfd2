/*
 * Turns the server's arguments into a filled TServerOptions, or into an outcome that tells the
 * caller to stop. AllOptions is the one table of names, value names and defaults; Setup hands it
 * to Qt's parser for parsing and help, and ExpandConfigFile checks the configuration file's keys
 * against it. ParseServerOptions first puts the file's options ahead of the command line, then
 * parses the joined list, checks ranges and copies the values into the caller's struct. The first
 * error found ends the work, with its reason in `error`.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QFile>
#include <limits>

namespace {

// A default given here is what value() returns for an absent option, and ParseServerOptions writes
// it over the initializer of the same field in options.h. Changing a default therefore means
// changing it here, in the help text and in options.h together.
QList<QCommandLineOption> AllOptions() {
    // Without `value` the option is a switch; without `def` an absent option reads as empty text.
    // ExpandConfigFile also tells switches apart by the missing value name, so an option that
    // takes a value must be given one.
    auto o = [](const char* name, const char* help, const char* value = nullptr,
                const char* def = nullptr) {
        QCommandLineOption opt(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value) opt.setValueName(QString::fromLatin1(value));
        if (def) opt.setDefaultValue(QString::fromLatin1(def));
        return opt;
    };
    return {
        o("config",
          "Read options from FILE first: one KEY=VALUE line per option, KEY its name without "
          "the dashes, a switch such as demo as its name alone; blank lines and lines starting "
          "with # are skipped. Options on the command line come after the file's: a single "
          "value there replaces the file's, a repeatable option adds to them.",
          "FILE"),
        o("port",
          "TCP port to listen on; 0 picks a free port. The first line printed is "
          "\"listening on HOST:PORT\". Default 9200.",
          "N", "9200"),
        o("bind", "Address to listen on. Default 127.0.0.1.", "ADDR", "127.0.0.1"),
        o("db", "SQLite database file; created and migrated when needed. Default halden.db.",
          "PATH", "halden.db"),
        o("demo", "Fill an empty database with the demo clinic and print its codes and patients."),
        o("lexicon",
          "Replace the diagnosis lexicon with the codes of FILE at start (format: "
          "server/clinical/README.md; may be repeated, files read in order). A malformed line "
          "stops the start.",
          "FILE"),
        o("dose-protocol",
          "Replace the clinic's dose protocol with the one in FILE at start (format: "
          "data/dose-protocols.txt). A malformed line stops the start.",
          "FILE"),
        o("iam-certificate",
          "The single-sign-on token service's certificate (PEM): \"ZKS ESSO VALIDATE\" accepts "
          "only assertions signed with its key. Without it every token is refused.",
          "FILE"),
        o("iam-audience",
          "The name this server goes by in the token service's assertions (their Audience). "
          "Default halden-server.",
          "NAME", "halden-server"),
        o("iam-user",
          "The identity service's secid SECID signs USER (number or name) on; it comes before "
          "the bindings stored at sign-on, and USER is looked up at each use (may be repeated).",
          "SECID=USER"),
        o("iam-bind-credential-file",
          "FILE holds the client credential \"ZKS IAM BIND USER\" must send; without it no "
          "identity is bound at sign-on.",
          "FILE"),
        o("journal", "Append every call to FILE as one JSON line (secret values masked).", "FILE"),
        o("signed-on",
          "The workstation counts as signed on as USER (number or name): \"ZKS SIGNON SETUP\" "
          "line 6 answers \"1\".",
          "USER"),
        o("scramble-table",
          "The credential scrambler's table. Default: the client's setting, else "
          "share/pellinor/scramble-table.txt beside bin/.",
          "PATH"),
        o("code-page", "Code page of the wire: windows-1252 (default) or iso-8859-1.", "NAME",
          "windows-1252"),
        o("max-message-bytes",
          "Longest request read; longer ones are answered with a server error. "
          "Default 1048576.",
          "N", "1048576"),
        o("max-params", "Most parameters in one call. Default 1000.", "N", "1000"),
        o("max-list-entries",
          "Most list entries in one call, all parameters together. Default 100000.", "N", "100000"),
        o("max-sessions",
          "Most connections served at once; more are refused with a server error. Default 64.", "N",
          "64"),
        o("idle-timeout",
          "Seconds a session may stay idle before sign-on, and after it for users without "
          "their own time-out (DTime). Default 300.",
          "SECONDS", "300"),
        o("hash-iterations",
          "PBKDF2-SHA256 iterations for codes set from now on (tests use few). Default 210000.",
          "N", "210000"),
        o("max-signon-attempts",
          "Invalid code attempts allowed per connection; the attempt after them is refused and "
          "the connection closed. Default 5.",
          "N", "5"),
        o("connect-timeout",
          "Seconds a new connection has for its connect command before it is closed. Default 10.",
          "SECONDS", "10"),
        o("signon-timeout", "Seconds a connection has to sign on before it is closed. Default 120.",
          "SECONDS", "120"),
        o("max-unauthenticated-per-address",
          "Most connections from one peer address that are not signed on yet; beyond it the "
          "oldest silent one is closed, or the new one refused at its connect command. Default 16.",
          "N", "16"),
        o("signon-delay-ms",
          "After a failed sign-on the next attempt for the same access code or from the same "
          "address waits N ms, doubling with each further failure up to 16 times N; 0 waits "
          "never. Default 1000.",
          "N", "1000"),
        o("signon-lockout-failures",
          "Failed sign-ons with one access code that lock it out for --signon-lockout-seconds. "
          "Default 5.",
          "N", "5"),
        o("signon-address-failures",
          "Failed sign-ons from one peer address that lock the address out for "
          "--signon-lockout-seconds. Default 20.",
          "N", "20"),
        o("signon-lockout-seconds",
          "How long a sign-on lock-out lasts, and how long failures are remembered after the "
          "last one. Default 900.",
          "SECONDS", "900"),
        o("ccow-passcode",
          "Passcode applications join the shared-context manager with, answered by \"ZKS CCOW "
          "VAULT PARAM\" to signed-on users; it must match halden-context's. Default "
          "PLN1-CONTEXT-VAULT: change it on a clinic's server.",
          "TEXT", "PLN1-CONTEXT-VAULT"),
        o("ccow-token-seconds",
          "Seconds a shared-context login token (\"ZKS GET CCOW TOKEN\") stays valid; each "
          "is good for one sign-on. Default 120.",
          "SECONDS", "120"),
        o("fault-delay-ms", "Test fault: delay every answer by N ms.", "N", "0"),
        o("fault-drop-after", "Test fault: drop the connection when call N+1 of a session arrives.",
          "N"),
        o("fault-u411", "Test fault: answer \"U411\" to the first N calls of each session.", "N",
          "0"),
        o("fault-hang", "Test fault: never answer PROCEDURE (may be repeated).", "PROCEDURE"),
        o("fault-error", "Test fault: answer PROCEDURE with a server error (may be repeated).",
          "PROCEDURE"),
        o("fault-answer",
          "Test fault: answer PROCEDURE with TEXT instead of running it; the two characters "
          "\\n in TEXT stand for a line break, an empty TEXT is no result lines (may be "
          "repeated, once per procedure).",
          "PROCEDURE=TEXT"),
    };
}

void Setup(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "halden-server: the reference Halden server for Pellinor. It speaks the broker protocol "
        "over TCP and "
        "answers the sign-on, context and clinical remote procedures from an SQLite database."));
    // Makes "-port 9300" mean the same as "--port 9300" instead of a row of one-letter switches.
    // ExpandConfigFile runs before the parser, so it has to accept "-config" itself to match.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(AllOptions());
    // Help and version are added here and are not in AllOptions, so they work on the command line
    // only: a configuration line "help" is an unknown option.
    parser.addHelpOption();
    parser.addVersionOption();
}

// Reads the option as given, or its default, with both bounds included. On failure `*out` keeps
// its old value. An option without a default must be tested with isSet() first, since its absent
// value is empty text and counts as an error.
bool ReadInt(const QCommandLineParser& p, const char* name, qint64 min, qint64 max, qint64* out,
             QString* error) {
    const QString text = p.value(QString::fromLatin1(name));
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // `ok` is false for text such as "9k" or "" and for numbers beyond 64 bits; a readable number
    // can still miss the range, as 70000 does for port with its limit of 65535.
    if (!ok || v < min || v > max) {
        *error = QStringLiteral("--%1 needs a whole number from %2 to %3, not \"%4\"")
                     .arg(QString::fromLatin1(name))
                     .arg(min)
                     .arg(max)
                     .arg(text);
        return false;
    }
    *out = v;
    return true;
}

// Replaces "--config FILE" (or "--config=FILE") with the options its lines give, placed before
// the rest of the command line so that the command line has the last word.
bool ExpandConfigFile(QStringList* arguments, QString* error) {
    QString path;
    QStringList rest;
    for (qsizetype i = 0; i < arguments->size(); ++i) {
        const QString& a = arguments->at(i);
        QString value;
        if (a == u"--config" || a == u"-config") {
            if (i + 1 >= arguments->size()) {
                *error = QStringLiteral("--config needs a file name");
                return false;
            }
            // Steps over the file name as well, so that it does not land in `rest` and later count
            // as a positional argument.
            value = arguments->at(++i);
        } else if (a.startsWith(u"--config=") || a.startsWith(u"-config=")) {
            value = a.section(u'=', 1);
        } else {
            rest << a;
            continue;
        }
        if (!path.isNull()) {
            *error = QStringLiteral("--config is given twice");
            return false;
        }
        path = value;
    }
    if (path.isNull()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read the configuration %1: %2").arg(path, file.errorString());
        return false;
    }
    QMap<QString, bool> takesValue;
    for (const QCommandLineOption& option : AllOptions())
        takesValue.insert(option.names().first(), !option.valueName().isEmpty());
    // With config taken out, a file that names another file stops with an unknown option; the
    // expansion is done once and not repeated for what the file holds.
    takesValue.remove(QStringLiteral("config"));
    // Gathered apart and joined with `rest` only after the last line passes, so an error leaves
    // `*arguments` unchanged. The order matters because value() takes the last occurrence:
    // "port=9300" in the file and "--port 9400" on the command line become --port=9300 --port
    // 9400, and 9400 holds. Options read with values() keep both, the file's first.
    QStringList fromFile;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Trimming also removes the carriage return of a CRLF file and lets a comment line be
        // indented.
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // Only the first "=" divides key and value, so "iam-user=S1=42" has the key iam-user and
        // the value "S1=42" and goes on as --iam-user=S1=42.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        // Lines are counted from 1, with blank and comment lines included, so the number matches
        // what an editor shows.
        auto where = [&](const QString& why) {
            return QStringLiteral("%1 line %2: %3").arg(path).arg(n + 1).arg(why);
        };
        // Keys must match exactly: "Port" and "--port" are both unknown, as the names are held in
        // lower case and without dashes.
        const auto known = takesValue.constFind(key);
        if (known == takesValue.cend()) {
            *error = where(QStringLiteral("unknown option \"%1\"").arg(key));
            return false;
        }
        // The presence of "=" must agree with the option's kind: "demo=1" and a bare "port" are
        // refused. "port=" passes here with empty text and fails later in ReadInt.
        if (*known != (eq >= 0)) {
            *error = where(*known ? QStringLiteral("%1 needs KEY=VALUE").arg(key)
                                  : QStringLiteral("%1 is a switch and takes no value").arg(key));
            return false;
        }
        // One argument each, so a value that starts with a dash stays a value.
        fromFile << (eq < 0 ? QStringLiteral("--") + key
                            : QStringLiteral("--%1=%2").arg(key, line.mid(eq + 1).trimmed()));
    }
    *arguments = fromFile + rest;
    return true;
}

} // namespace

QString ServerHelpText() {
    QCommandLineParser parser;
    Setup(parser);
    return parser.helpText();
}

// Fields are written as their checks pass, so after Error `*o` may be partly filled. It should
// come in fresh, because DropAfter is left alone when its option is absent and the fault answers
// are added to the map already there.
TParseOutcome ParseServerOptions(const QStringList& commandLine, TServerOptions* o,
                                 QString* error) {
    QStringList arguments = commandLine;
    if (!ExpandConfigFile(&arguments, error)) return TParseOutcome::Error;
    QCommandLineParser p;
    Setup(p);
    // The parser skips the first element as the program name, which the caller does not pass, so
    // one is put in front. Unlike process(), parse() does not end the program, which leaves
    // errors, help and version to the caller.
    if (!p.parse(QStringList{QStringLiteral("halden-server")} + arguments)) {
        *error = p.errorText();
        return TParseOutcome::Error;
    }
    // Asked before the values are checked, so "--help --port abc" still gives Help; an unknown
    // option or a bad configuration file has already ended in Error.
    if (p.isSet(QStringLiteral("help"))) return TParseOutcome::Help;
    if (p.isSet(QStringLiteral("version"))) return TParseOutcome::Version;
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first());
        return TParseOutcome::Error;
    }
    constexpr qint64 kIntMax = std::numeric_limits<int>::max();
    qint64 v = 0;
    struct TInt {
        const char* Name;
        qint64 Min, Max;
        int* Target;
    };
    // A row needs an option with a default in AllOptions, or a start without that option would
    // fail in ReadInt. No Max may exceed kIntMax, which keeps the int(v) conversion below exact.
    const TInt ints[] = {
        {"port", 0, 65535, &o->Port},
        {"max-params", 1, 65535, &o->MaxParams},
        {"max-list-entries", 1, kIntMax, &o->MaxListEntries},
        {"max-sessions", 1, 100000, &o->MaxSessions},
        {"idle-timeout", 1, 7 * 24 * 3600, &o->IdleTimeoutSeconds},
        {"hash-iterations", 1, 10'000'000, &o->HashIterations},
        {"max-signon-attempts", 1, 1000, &o->MaxSignOnAttempts},
        {"connect-timeout", 1, 3600, &o->ConnectTimeoutSeconds},
        {"signon-timeout", 1, 7 * 24 * 3600, &o->SignOnTimeoutSeconds},
        {"max-unauthenticated-per-address", 1, 100000, &o->MaxUnauthenticatedPerAddress},
        {"signon-delay-ms", 0, 60'000, &o->SignOnDelayMs},
        {"signon-lockout-failures", 1, 1'000'000, &o->SignOnLockoutFailures},
        {"signon-address-failures", 1, 1'000'000, &o->SignOnAddressFailures},
        {"signon-lockout-seconds", 1, 7 * 24 * 3600, &o->SignOnLockoutSeconds},
        {"ccow-token-seconds", 1, 24 * 3600, &o->CcowTokenSeconds},
        {"fault-delay-ms", 0, 3'600'000, &o->Faults.DelayMs},
        {"fault-u411", 0, kIntMax, &o->Faults.U411},
    };
    for (const TInt& i : ints) {
        if (!ReadInt(p, i.Name, i.Min, i.Max, &v, error)) return TParseOutcome::Error;
        *i.Target = int(v);
    }
    // Kept out of the table because the field is a qint64 and can be filled directly. The range is
    // 64 to 2^30, that is 1073741824.
    if (!ReadInt(p, "max-message-bytes", 64, qint64(1) << 30, &o->MaxMessageBytes, error))
        return TParseOutcome::Error;
    // This option has no default, so it is read only when given; otherwise DropAfter stays at -1,
    // which means never. 0 is a real setting, a drop at the session's first call, so it cannot
    // stand for off.
    if (p.isSet(QStringLiteral("fault-drop-after"))) {
        if (!ReadInt(p, "fault-drop-after", 0, kIntMax, &v, error)) return TParseOutcome::Error;
        o->Faults.DropAfter = int(v);
    }
    o->Bind = p.value(QStringLiteral("bind"));
    o->DbPath = p.value(QStringLiteral("db"));
    o->Demo = p.isSet(QStringLiteral("demo"));
    o->JournalPath = p.value(QStringLiteral("journal"));
    o->SignedOnUser = p.value(QStringLiteral("signed-on"));
    o->ScrambleTablePath = p.value(QStringLiteral("scramble-table"));
    o->CodePage = p.value(QStringLiteral("code-page"));
    o->CcowPasscode = p.value(QStringLiteral("ccow-passcode"));
    // An absent option yields the default, so empty text comes only from an explicit empty value
    // such as "--ccow-passcode=".
    if (o->CcowPasscode.isEmpty()) {
        *error = QStringLiteral("--ccow-passcode needs a text");
        return TParseOutcome::Error;
    }
    o->LexiconFiles = p.values(QStringLiteral("lexicon"));
    o->DoseProtocolFile = p.value(QStringLiteral("dose-protocol"));
    o->IamCertificate = p.value(QStringLiteral("iam-certificate"));
    o->IamAudience = p.value(QStringLiteral("iam-audience"));
    o->IamUsers = p.values(QStringLiteral("iam-user"));
    o->IamBindCredentialFile = p.value(QStringLiteral("iam-bind-credential-file"));
    o->Faults.Hang = p.values(QStringLiteral("fault-hang"));
    o->Faults.Error = p.values(QStringLiteral("fault-error"));
    for (const QString& value : p.values(QStringLiteral("fault-answer"))) {
        // Split at the first "=", so TEXT may hold more of them. A missing "=" and an empty name
        // before it both leave `procedure` empty and are refused.
        const qsizetype eq = value.indexOf(u'=');
        const QString procedure = eq < 0 ? QString() : value.left(eq);
        if (procedure.isEmpty()) {
            *error = QStringLiteral("--fault-answer needs PROCEDURE=TEXT, not \"%1\"").arg(value);
            return TParseOutcome::Error;
        }
        // Unlike single-value options, an answer on the command line does not replace the file's
        // for the same procedure: the two count as a duplicate.
        if (o->Faults.Answer.contains(procedure)) {
            *error = QStringLiteral("--fault-answer is given twice for \"%1\"").arg(procedure);
            return TParseOutcome::Error;
        }
        // The separator is a backslash followed by the letter n, not a line feed. Empty text needs
        // its own case because splitting it would give one empty line instead of none.
        const QString text = value.mid(eq + 1);
        o->Faults.Answer.insert(procedure,
                                text.isEmpty() ? QStringList() : text.split(QStringLiteral("\\n")));
    }
    if (o->DbPath.isEmpty()) {
        *error = QStringLiteral("--db needs a file name");
        return TParseOutcome::Error;
    }
    return TParseOutcome::Run;
}
