/*
 * Answers the command-line arguments that only ask for information. InformationRequest scans the
 * arguments and hands back the help or version text for the caller to print, or nothing when the
 * program should start. It prints nothing and does not end the program itself, so both remain the
 * caller's part.
 */
#include "commandline.h"

QString PellinorHelpText() {
    // Adjacent literals join into one string, so a line ends only where "\n" is written. The
    // paragraphs run on as long lines, while the switch table is broken by hand and padded with
    // blanks to keep its second column aligned; a new switch has to follow that padding.
    return QStringLiteral(
        "Usage: pellinor [S=SERVER] [P=PORT] [D=PATIENT] [DEBUG] [SHOWRPCS] [SSH|PLINK ...]\n"
        "\n"
        "Pellinor: the anticoagulation clinic's client. It signs on to the Halden server, opens "
        "the patient's record, flowsheet and INR chart, and records the visit. The parent "
        "application starts it with the server, the port and the patient; the switch names "
        "are read in any case.\n"
        "\n"
        "Switches:\n"
        "  S=SERVER, SERVER=SERVER  The Halden server's host name or address.\n"
        "  P=PORT, PORT=PORT        The server's broker port.\n"
        "  D=PATIENT                The patient whose record opens; without it the patient\n"
        "                           selected in the user's name on the server.\n"
        "  DEBUG                    Start the broker connection in debug mode.\n"
        "  SHOWRPCS                 Report the name of each remote procedure as it is called.\n"
        "  SSH, PLINK               Carry the connection through an SSH tunnel made by the\n"
        "                           OpenSSH client or by PuTTY's plink (the first one given).\n"
        "  SSHPORT=PORT             The tunnel's local port; default the server's port.\n"
        "  SSHUSER=NAME             The SSH user; asked for when missing.\n"
        "  SSHPW=PASSWORD           plink's password, handed to plink through a file only the\n"
        "                           user can read; asked for when missing. A command line is\n"
        "                           visible to other programs: the prompt keeps it private.\n"
        "  SSHHIDE                  Run the SSH client without a window.\n"
        "  -h, --help               Print this text and exit.\n"
        "  --version                Print the version and exit.\n"
        "\n"
        "Without S= and P= the program offers the servers of the workstation's list (the "
        "broker's settings under Software\\Halden\\Broker). Its shared data (the scrambler's "
        "table, the letter templates) is in share/pellinor beside the program's bin folder.\n");
}

QString PellinorVersionText() {
    // PELLINOR_VERSION is joined to its neighbours at compile time, so the build must define it as
    // a quoted string literal and not as a bare number.
    return QStringLiteral("pellinor " PELLINOR_VERSION "\n");
}

std::optional<QString> InformationRequest(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // These comparisons are exact, unlike the switches the help text describes as read in any
        // case: "--HELP" is not recognised. With "--version --help" the version is returned,
        // because the arguments are tested in order.
        if (argument == u"--help" || argument == u"-h") return PellinorHelpText();
        if (argument == u"--version") return PellinorVersionText();
    }
    return std::nullopt;
}
