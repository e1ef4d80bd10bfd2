// halden-call: signs on to a Halden server and runs one remote procedure, printing its result
// lines. The codes come from HALDEN_ACCESS / HALDEN_VERIFY or are asked for without echo;
// they are never taken from the command line, where other users could read them.

#include "brokersettings.h"
#include "contextor.h"
#include "exceptions.h"
#include "kxnet.h"
#include "params.h"
#include "rpcbroker.h"
#include "rpcnames.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: halden-call --server HOST --port PORT [--context NAME] [--context-manager URL]\n"
    "                   [--history] PROCEDURE [PARAM...]\n"
    "\n"
    "Signs on to the Halden server at HOST:PORT, opens the application context (default\n"
    "\"KXPL ANTICOAGULATION CONTEXT\"), runs PROCEDURE and prints its result lines.\n"
    "\n"
    "PARAM, one per parameter in order:\n"
    "  literal:TEXT                 a literal value\n"
    "  ref:TEXT                     a reference value\n"
    "  list:SUB=VALUE;SUB=VALUE     a list of subscripted values\n"
    "  empty                        an empty parameter\n"
    "\n"
    "Options:\n"
    "  --history   print the call's history entry instead of the result lines\n"
    "  --context-manager URL\n"
    "              join the shared clinical context at URL (halden-context, for example\n"
    "              http://127.0.0.1:2116/) as \"halden-call\" with the passcode from\n"
    "              HALDEN_CONTEXT_PASSCODE (or asked for without echo): the user another\n"
    "              application published there is signed on without codes; with the codes\n"
    "              in the environment they are used instead and the user is published\n"
    "  --help      show this text\n"
    "\n"
    "The access and verify codes are read from the environment variables HALDEN_ACCESS and\n"
    "HALDEN_VERIFY, or asked for on the terminal without echo. A broker error prints its\n"
    "message on standard error and exits with status 1; bad usage exits with status 2.\n";

// Fills a parameter that the typed values cannot express: a list with its own subscripts, or
// an empty parameter.
class TParamFiller : public IParamFiller {
public:
    TParamType Type = TParamType::literal;
    QList<std::pair<QString, QString>> Pairs;
    // For an empty parameter Pairs has no entries, so only the type is set. List entries are
    // stored in the order they were typed.
    void FillParam(TParamRecord& p) override {
        p.PType = Type;
        for (const auto& [sub, value] : Pairs)
            p.Mult.SetValue(sub, value);
    }
};

// The prompt goes to standard error, which keeps standard output for the result lines. Echo is
// changed only when standard input is a terminal whose settings could be read, since those
// settings are needed to restore it.
QString AskHidden(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        // Only the echo flag is cleared, so line editing such as backspace still works. `old`
        // stays unmodified for restoring the terminal after the read, and TCSAFLUSH discards
        // anything typed before the switch.
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The user's Enter was not echoed, so without this the next output would continue on the
        // prompt's line.
        std::fputs("\n", stderr);
    }
    return line;
}

// A variable that is set but empty counts as missing and leads to the prompt.
QString Code(const char* variable, const char* prompt) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? AskHidden(prompt) : value;
}

// Returns the exit status so that main() can report a problem and leave in one statement.
int Usage(const QString& problem) {
    std::fprintf(stderr, "halden-call: %s\n\n%s", problem.toLocal8Bit().constData(), kUsage);
    return 2;
}

} // namespace

// All arguments are parsed before any prompt or connection, so bad usage ends with status 2
// without side effects. Failures from the context join onwards give status 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString server, port, context = Rpc::AnticoagulationContext, procedure, manager;
    bool history = false;
    QStringList params;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves `i` onto the value, and the loop's own increment then steps past it: for an option
        // at index 2 the value is taken from index 3 and parsing goes on at 4. False means that
        // the option was the last argument.
        auto next = [&](QString* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        if (a == u"--help" || a == u"-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == u"--server") {
            if (!next(&server)) return Usage(QStringLiteral("--server needs a host"));
        } else if (a == u"--port") {
            if (!next(&port)) return Usage(QStringLiteral("--port needs a number"));
        } else if (a == u"--context") {
            if (!next(&context)) return Usage(QStringLiteral("--context needs a name"));
        } else if (a == u"--context-manager") {
            if (!next(&manager)) return Usage(QStringLiteral("--context-manager needs a URL"));
        } else if (a == u"--history") {
            history = true;
        } else if (a.startsWith(u"--")) {
            // Must stay below the known options, which begin with the same two dashes. Options are
            // recognised after the procedure name as well; a parameter text with leading dashes
            // still gets through because of its prefix, as in literal:--x.
            return Usage(QStringLiteral("unknown option ") + a);
        } else if (procedure.isEmpty()) {
            // The first argument that is not an option names the procedure; those after it become
            // its parameters, in order.
            procedure = a;
        } else {
            params << a;
        }
    }
    if (server.isEmpty() || port.isEmpty())
        return Usage(QStringLiteral("--server and --port are required"));
    if (procedure.isEmpty()) return Usage(QStringLiteral("no procedure named"));

    // Owns the fillers that `values` refers to by raw pointer, so it has to live until
    // CallRemote() has returned. Being declared first, it is also destroyed after `values`.
    std::vector<std::unique_ptr<TParamFiller>> fillers;
    TypedValues values;
    for (const QString& p : params) {
        if (p.startsWith(u"literal:")) {
            // Cuts off just the 8 characters of the prefix, so later colons stay: literal:a:b
            // passes "a:b", and literal: alone passes an empty literal.
            values << TypedValue(p.mid(8));
        } else if (p.startsWith(u"ref:")) {
            // The leading character with code 1 is all that sets a reference apart from a literal
            // here: ref:X becomes that character followed by X.
            values << TypedValue(QChar(char16_t(1)) + p.mid(4));
        } else if (p.startsWith(u"list:") || p == u"empty") {
            auto filler = std::make_unique<TParamFiller>();
            if (p == u"empty") {
                filler->Type = TParamType::empty;
            } else {
                filler->Type = TParamType::list;
                // Skipping empty parts allows a trailing semicolon, and list: alone gives a list
                // without entries. Each entry is split at its first equals sign, so list:1=a;2=b=c
                // gives 1 with "a" and 2 with "b=c". A semicolon always ends an entry and cannot
                // be part of a value.
                for (const QString& pair : p.mid(5).split(u';', Qt::SkipEmptyParts)) {
                    if (!pair.contains(u'='))
                        return Usage(QStringLiteral("list entry without \"=\": ") + pair);
                    filler->Pairs.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
                }
            }
            values << TypedValue::ObjectValue(filler.get());
            // Moving the unique_ptr transfers ownership but leaves the object where it is, so the
            // pointer taken on the line before stays valid.
            fillers.push_back(std::move(filler));
        } else {
            return Usage(QStringLiteral("a parameter must be literal:, ref:, list: or empty: ") +
                         p);
        }
    }

    try {
        LoadBrokerSettings();
    } catch (const Exception& e) {
        // A settings failure shares status 2 with bad usage.
        std::fprintf(stderr, "halden-call: %s\n", e.Message().toLocal8Bit().constData());
        return 2;
    }

    // ConnectBroker() and CallRemote() are not passed a broker. This object is prepared before
    // they run, and the outcome is read back from its RPCBError and Results.
    TRPCBroker& broker = ProvideBroker();
    // Declared outside the block below because the broker keeps a raw pointer to it that must stay
    // valid through the call and the shutdown.
    std::unique_ptr<THttpContextor> contextor;
    if (!manager.isEmpty()) {
        contextor = std::make_unique<THttpContextor>(QUrl(manager));
        try {
            contextor->Run(QStringLiteral("halden-call"),
                           Code("HALDEN_CONTEXT_PASSCODE", "Context passcode: "),
                           QStringLiteral("*"), false);
        } catch (const Exception& e) {
            // Leaves before broker.Contextor is set, so the broker does not end up with a pointer
            // to a contextor that is destroyed on return.
            std::fprintf(stderr, "halden-call: %s\n", e.Message().toLocal8Bit().constData());
            return 1;
        }
        broker.Contextor = contextor.get();
    }
    // With a context the codes are used only when given in the environment.
    if (manager.isEmpty() || (qEnvironmentVariableIsSet("HALDEN_ACCESS") &&
                              qEnvironmentVariableIsSet("HALDEN_VERIFY"))) {
        const QString access = Code("HALDEN_ACCESS", "Access code: ");
        const QString verify = Code("HALDEN_VERIFY", "Verify code: ");
        // The two codes travel as one string with a semicolon between them: A1 and V1 become
        // "A1;V1". When this block is skipped, AccessVerifyCodes is not touched here and the
        // sign-on relies on the shared context.
        broker.AccessVerifyCodes = access + u';' + verify;
    }

    int status = 0;
    try {
        // The port is passed on as text without a numeric check here: --server host1 --port 9200
        // gives "S=host1" and "P=9200". Failure can arrive as false or as an exception; both end
        // in status 1.
        if (!ConnectBroker(context, {QStringLiteral("S=") + server, QStringLiteral("P=") + port})) {
            // The connection can fail without an error text, hence the general message.
            const QString why = broker.RPCBError.isEmpty()
                                    ? QStringLiteral("could not connect or open the context")
                                    : broker.RPCBError;
            std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
            status = 1;
        } else {
            CallRemote(procedure, values);
            QTextStream out(stdout);
            QStringList lines = broker.Results.toStringList();
            if (history) {
                // The procedure has already run at this point; --history only changes what is
                // printed. The newest entry is the last one, so with three entries index 2 is
                // copied.
                lines.clear();
                CopyCallHistoryEntry(CallHistoryCount() - 1, lines);
            }
            for (const QString& line : lines)
                out << line << '\n';
            // Checked after printing, so the lines still appear even when a termination request
            // turns the status into 1.
            if (TerminationRequested()) status = 1;
        }
    } catch (const EBrokerError& e) {
        // The handlers set the status instead of returning, so the shutdown below runs after a
        // failure too.
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        status = 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        status = 1;
    }
    // The order matters: broker.Contextor still points to the contextor, so the call layer is shut
    // down before the contextor is destroyed.
    ShutdownCallLayer();
    contextor.reset();
    return status;
}
