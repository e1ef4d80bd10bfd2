// halden-context: a clinical context manager on this workstation's loopback, for the
// applications that share the signed-on user (tools/halden-context/README.md).

#include "contextmanager.h"
#include "httpfront.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// Returns the exit code, so that main can report and leave in a single return statement.
int Fail(const QString& text) {
    std::fprintf(stderr, "halden-context: %s\n", text.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halden-context"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLINOR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "halden-context: a clinical context manager for the applications of this workstation. "
        "It speaks a subset of the CCOW web mapping over HTTP on a loopback address: POST forms "
        "with interface and method (ContextManager: JoinCommonContext, LeaveCommonContext, "
        "GetMostRecentContextCoupon, StartContextChanges, EndContextChanges, "
        "PublishChangesDecision, GetNotification; ContextData: GetItemNames, GetItemValues, "
        "SetItemValues). Applications join with the passcode; only joined participants read or "
        "change the context. See tools/halden-context/README.md."));
    // Lets -port be read as --port instead of as a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("TCP port to listen on; 0 picks a free port. The first line printed is "
                       "\"listening on HOST:PORT\". Default 2116."),
        QStringLiteral("N"), QStringLiteral("2116"));
    const QCommandLineOption bind(QStringLiteral("bind"),
                                  QStringLiteral("Loopback address to listen on (127.0.0.1 or "
                                                 "::1). Default 127.0.0.1."),
                                  QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption passcode(
        QStringLiteral("passcode-file"),
        QStringLiteral("The passcode applications join with: the first line of FILE (required; "
                       "the same text as halden-server's --ccow-passcode). Keep the file "
                       "readable by its owner only."),
        QStringLiteral("FILE"));
    parser.addOptions({port, bind, passcode});
    parser.addHelpOption();
    parser.addVersionOption();
    // Handles --help, --version and unknown options itself and ends the program in those cases.
    parser.process(app);

    if (!parser.isSet(passcode)) return Fail(QStringLiteral("--passcode-file is required"));
    QFile file(parser.value(passcode));
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    // Trimming removes the line end, and also blanks around the passcode, so these can't be part
    // of it.
    const QString secret = QString::fromUtf8(file.readLine()).trimmed();
    // An empty passcode would match a join request that carries none at all, so the program
    // refuses to start with one.
    if (secret.isEmpty()) return Fail(QStringLiteral("the passcode file's first line is empty"));
    bool ok = false;
    const int portNumber = parser.value(port).toInt(&ok);
    // The range is checked before the cast to quint16 below, which would otherwise wrap: 70000
    // would silently become port 4464.
    if (!ok || portNumber < 0 || portNumber > 65535)
        return Fail(QStringLiteral("--port needs a number from 0 to 65535"));
    // Only numeric addresses are parsed, so a host name such as "localhost" ends here. Whether the
    // address is a loopback one is checked by Listen.
    const QHostAddress address(parser.value(bind));
    if (address.isNull())
        return Fail(QStringLiteral("--bind: \"%1\" is not an address").arg(parser.value(bind)));

    // Declared before the front, which keeps a reference to it, and therefore destroyed after it.
    TContextManager manager(secret);
    THttpFront front(manager);
    QString error;
    if (!front.Listen(address, quint16(portNumber), &error))
        return Fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(portNumber)
                        .arg(error));
    // Prints the port really bound, which differs from the requested one when that was 0. The
    // flush matters when stdout is a pipe: the line would otherwise sit in the buffer while a
    // caller waits to learn the port.
    std::printf("listening on %s:%u\n", address.toString().toUtf8().constData(), front.Port());
    std::fflush(stdout);
    return app.exec();
}
