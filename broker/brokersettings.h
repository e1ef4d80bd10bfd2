#pragma once
// The workstation settings the broker needs before its first connection: the code page text
// travels in (value "CodePage" of the broker's local-machine key, default "windows-1252") and
// the credential scrambler's table (value "ScrambleTable", default the installed file).
//
// Called once at program start; raises `Exception` with a message fit for the user when a
// setting is unusable, so the program can stop with a clear error instead of failing later.

void LoadBrokerSettings();
