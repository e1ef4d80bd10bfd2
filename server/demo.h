#pragma once
// The core part of the demo clinic (--demo): divisions and users with their codes, keys and
// options. Deterministic: the same numbers and codes every time. The clinical part
// (SeedDemoClinic) is seeded after it, in the same transaction.

#include <QStringList>

class TStore;

// True when the database holds no users yet (what --demo needs to seed).
bool DatabaseIsEmpty(TStore& store);
// Creates the demo divisions and users (inside the caller's transaction).
void SeedDemoUsers(TStore& store);
// The lines printed at start: the demo users with their codes.
QStringList DemoUserLines();
