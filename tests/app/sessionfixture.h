#pragma once
// Sessions for the page tests, filled from captured answer lines as the start-up fills them.

#include "flowsheethandover.h"
#include "patientsession.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

inline QStringList PageFixtureLines(const QString& name) {
    QFile file(QStringLiteral(APP_PAGES_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The flowsheet as "KXPL1 FLOWTT" answered it, with the hand-over of its last entry.
inline void LoadFlowsheet(TPatientSession& session, const QStringList& lines, const QDate& today,
                          double defaultStrength = 5) {
    session.NoteDate = today.toString(QStringLiteral("MM/dd/yyyy"));
    session.Flowsheet.Load(lines, today);
    session.HandOver = HandOverLastEntry(session.Flowsheet, defaultStrength, session.NewPatient,
                                         session.Record.EntryStatus);
}
