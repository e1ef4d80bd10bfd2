// halden-server: the reference Halden server. Reads its options, prepares the wire codec, the
// scrambler's table and the database (schema, start-up hooks, demo clinic), listens, prints
// "listening on HOST:PORT" as its first line and serves until SIGINT or SIGTERM.
//
// Exit codes: 0 after an orderly stop, 2 when it cannot start (the reason on standard error).

#include "ansicodec.h"
#include "clinical/clinical.h"
#include "codehash.h"
#include "coreprocedures.h"
#include "coreschema.h"
#include "demo.h"
#include "options.h"
#include "procedure.h"
#include "scrambler.h"
#include "server.h"
#include "ssoprocedures.h"
#include "store.h"
#include "users.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

namespace {

const QString kDemoLinesSetting = QStringLiteral("demo_clinic_lines");

int Fail(const QString& text) {
    std::fprintf(stderr, "halden-server: %s\n", text.toLocal8Bit().constData());
    return 2;
}

void Print(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
}

void OnStopSignal(int) {
    TServer::RequestStop();
}

void InstallSignalHandlers() {
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

// Seeds the demo clinic into an empty database; returns the lines to print after "listening on".
QStringList PrepareDemo(TStore& store) {
    QStringList clinic;
    if (DatabaseIsEmpty(store)) {
        store.Write([&] {
            SeedDemoUsers(store);
            clinic = SeedDemoClinic(store);
            SetServerSetting(store, kDemoLinesSetting, clinic.join(u'\n'));
        });
    } else if (!store.QueryOne("SELECT 1 FROM server_settings WHERE name = ?",
                               {kDemoLinesSetting})) {
        std::fprintf(stderr,
                     "halden-server: --demo: the database already holds data that is not the demo "
                     "clinic; nothing was added\n");
        return {};
    } else {
        const QString saved = ServerSetting(store, kDemoLinesSetting);
        if (!saved.isEmpty()) clinic = saved.split(u'\n');
    }
    return DemoUserLines() + clinic;
}

} // namespace

int main(int argc, char** argv) {
    // Without TZ, every local-time conversion makes the C library look at /etc/localtime again,
    // under a process-wide lock: with many sessions converting dates that lock dominated. Naming
    // the same file once keeps local time as it is and lets the library keep what it read.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halden-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLINOR_VERSION));

    TServerOptions options;
    QString error;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    switch (ParseServerOptions(arguments, &options, &error)) {
    case TParseOutcome::Help:
        std::fputs(ServerHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case TParseOutcome::Version:
        Print(QStringLiteral("halden-server ") + QCoreApplication::applicationVersion());
        return 0;
    case TParseOutcome::Error:
        return Fail(error + QStringLiteral(" (see --help)"));
    case TParseOutcome::Run:
        break;
    }

    const TAnsiCodec codec(options.CodePage);
    if (!codec.IsValid())
        return Fail(QStringLiteral("unknown code page \"%1\"").arg(options.CodePage));
    TAnsiCodec::SetWire(codec);

    const QString tablePath = options.ScrambleTablePath.isEmpty() ? ScrambleTablePathSetting()
                                                                  : options.ScrambleTablePath;
    const auto table = TScrambleTable::FromFile(tablePath, &error);
    if (!table) return Fail(error);
    InstallScrambleTable(*table);
    CodeHash::SetIterations(options.HashIterations);

    RegisterCoreSchema();
    RegisterCoreProcedures();
    RegisterSsoProcedures(options);
    RegisterClinicalProcedures();

    if (const QString problem = DatabaseAccessProblem(options.DbPath); !problem.isEmpty())
        return Fail(problem);
    std::unique_ptr<TStore> store;
    try {
        store = TStore::Open(options.DbPath);
    } catch (const EStoreError& e) {
        return Fail(QStringLiteral("cannot open %1: %2")
                        .arg(options.DbPath, e.Reason.isEmpty() ? e.Text : e.Reason));
    }
    QStringList demoLines;
    qint64 signedOnDuz = 0;
    try {
        RunStartupHooks(*store);
        if (options.Demo) demoLines = PrepareDemo(*store);
        if (!options.LexiconFiles.isEmpty()) LoadLexiconFiles(*store, options.LexiconFiles);
        if (!options.DoseProtocolFile.isEmpty()) LoadDoseProtocol(*store, options.DoseProtocolFile);
        if (!options.SignedOnUser.isEmpty()) {
            const auto user = FindUserByNumberOrName(*store, options.SignedOnUser);
            if (!user)
                return Fail(QStringLiteral("--signed-on: no user \"%1\" in the database")
                                .arg(options.SignedOnUser));
            signedOnDuz = user->Duz;
        }
    } catch (const std::exception& e) {
        return Fail(QString::fromLocal8Bit(e.what()));
    }

    TServer server(options);
    server.SetSignedOnDuz(signedOnDuz);
    if (!options.JournalPath.isEmpty() && !server.Journal().Open(options.JournalPath, &error))
        return Fail(error);
    if (!server.Listen(&error)) return Fail(error);
    InstallSignalHandlers();

    Print(QStringLiteral("listening on %1:%2").arg(server.Host()).arg(server.Port()));
    for (const QString& line : demoLines)
        Print(line);
    if (options.Faults.Any()) Print(QStringLiteral("fault switches are on"));
    std::fflush(stdout);

    server.Run();
    store.reset();
    return 0;
}
