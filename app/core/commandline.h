#pragma once
// The program's own answers on standard output: --help and --version print their text and the
// program ends without opening a window or reaching a server. Everything else on the command
// line is the parent application's switches (S=, P=, D=, DEBUG, SHOWRPCS), read at start-up.
// The help text is also the source of the manual page.

#include <QStringList>
#include <optional>

QString PellinorHelpText();
QString PellinorVersionText();
// The text to print when an argument (without the program name) asks for help or the version;
// the first such argument wins. nullopt: start the program.
std::optional<QString> InformationRequest(const QStringList& arguments);
