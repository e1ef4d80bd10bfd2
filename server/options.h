#pragma once
// The server's settings, from its command line and the configuration file it names (--config).
// Every limit has a default that suits a clinic's training server; --help lists them all
// (HelpText()).

#include <QMap>
#include <QString>
#include <QStringList>

struct TFaultOptions {
    int DelayMs = 0;    // every answer is delayed this long
    int DropAfter = -1; // the connection is dropped when call N+1 arrives; -1 = never
    int U411 = 0;       // the first N calls of each session are answered "U411"
    QStringList Hang;   // procedures never answered
    QStringList Error;  // procedures answered with a server error (0x18)
    // --fault-answer PROCEDURE=TEXT: procedures answered with fixed result lines (TEXT split at
    // the two characters "\n"; an empty TEXT is no lines)
    QMap<QString, QStringList> Answer;

    bool Any() const {
        return DelayMs > 0 || DropAfter >= 0 || U411 > 0 || !Hang.isEmpty() || !Error.isEmpty() ||
               !Answer.isEmpty();
    }
};

struct TServerOptions {
    QString Bind = QStringLiteral("127.0.0.1");
    int Port = 9200;
    QString DbPath = QStringLiteral("halden.db");
    bool Demo = false;
    QString JournalPath;
    QString SignedOnUser;      // --signed-on: number or name
    QString ScrambleTablePath; // empty: the client's setting, else the installed table
    QString CodePage = QStringLiteral("windows-1252");
    QStringList LexiconFiles; // --lexicon: replace the stored lexicon with these files at start
    QString DoseProtocolFile; // --dose-protocol: replace the stored dose protocol at start
    // Single sign-on: the token service's certificate (PEM), the audience its assertions must
    // name, SECID=USER bindings made at start, and the file holding the client credential of
    // "ZKS IAM BIND USER".
    QString IamCertificate;
    QString IamAudience = QStringLiteral("halden-server");
    QStringList IamUsers;
    QString IamBindCredentialFile;

    qint64 MaxMessageBytes = 1024 * 1024;
    int MaxParams = 1000;
    int MaxListEntries = 100000;
    int MaxSessions = 64;
    int IdleTimeoutSeconds = 300;
    int HashIterations = 210000;
    int MaxSignOnAttempts = 5;
    // Connections that are not signed on yet: the connect command and the sign-on must come
    // within these times of the connection, and one peer address may have at most this many at
    // once (connections still silent and sessions signing on).
    int ConnectTimeoutSeconds = 10;
    int SignOnTimeoutSeconds = 120;
    int MaxUnauthenticatedPerAddress = 16;
    // Sign-on throttling across connections: after a failed sign-on the next attempt for the
    // same access code or from the same address waits SignOnDelayMs, doubling with each further
    // failure (at most 16 times); so many failures lock the access code or the address out for
    // SignOnLockoutSeconds, which is also how long failures are remembered.
    int SignOnDelayMs = 1000;
    int SignOnLockoutFailures = 5;
    int SignOnAddressFailures = 20;
    int SignOnLockoutSeconds = 900;
    // The shared context: the passcode applications join the context manager with, and how
    // long a login token for it stays valid.
    QString CcowPasscode = QStringLiteral("PLN1-CONTEXT-VAULT");
    int CcowTokenSeconds = 120;

    TFaultOptions Faults;
};

enum class TParseOutcome { Run, Help, Version, Error };

// Reads the arguments (without the program name), the lines of a --config file before them. On
// Error, `error` says why.
TParseOutcome ParseServerOptions(const QStringList& arguments, TServerOptions* options,
                                 QString* error);
QString ServerHelpText();
