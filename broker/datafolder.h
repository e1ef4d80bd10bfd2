#pragma once
// Where the programs find their shared data: share/pellinor beside the program's bin/ folder, in
// the build tree and in an installed tree alike, so an installed tree works under any prefix.

#include <QString>

// The folder of the running program (before the application object exists too).
QString ProgramFolder();
// `share/pellinor` beside the program's folder.
QString SharedDataFolder();
