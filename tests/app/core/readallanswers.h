/*
 * Feeds the same list of lines, or its first line alone, to the session's readers in turn, then
 * asks the filled objects for their texts. Results are discarded: a run passes by returning, since
 * the function checks nothing itself. Order matters because later steps use what earlier ones
 * stored, as the time in range does with the chart points.
 */
#pragma once
// Runs every reader of the window's plain classes over one server answer, the way start-up and
// the Flowsheet page would: the robustness test and the fuzz target share it.

#include "clinicconfig.h"
#include "cliniclist.h"
#include "contactinfo.h"
#include "flowsheet.h"
#include "flowsheethandover.h"
#include "goalfigures.h"
#include "indicationlist.h"
#include "inrchart.h"
#include "labsummary.h"
#include "patientrecord.h"
#include "patientsession.h"
#include "timeinrange.h"

#include <QDate>
#include <QStringList>

inline void ReadAllAnswers(const QStringList& lines) {
    const QDate today(2026, 12, 21);
    // An empty list gives an empty string here, so the single-line readers still run.
    const QString first = lines.value(0);
    TPatientSession s;
    s.ReadPatientLine(first);
    s.ReadProviderLine(first);
    s.ReadRecord(lines, today);
    s.BuildLetterName();
    s.Clinics.Read(lines);
    (void)s.Clinics.SingleClinicKey();
    if (const auto c = TClinicConfiguration::Read(lines)) (void)c->IndicationCaption(true);
    s.Indications.Read(lines, QStringLiteral("x"), QString());
    s.Labs.ReadHct(first);
    s.Labs.ReadInr(lines);
    s.Contact.ReadAddress(first);
    s.Contact.ReadPhones(first);
    for (int i = 0; i < 4; ++i)
        (void)s.Contact.AddressLine(i);
    (void)s.Record.NoDrawText();
    (void)s.Record.NextAppointmentTimeShown(true);
    s.Flowsheet.Load(lines, today);
    // Tries one row beyond each end: with three rows, -1 to 3; with none, -1 and 0.
    for (int row = -1; row <= s.Flowsheet.RowCount(); ++row) {
        for (int column = -1; column < 6; ++column)
            (void)s.Flowsheet.SelectCell(row, column);
        (void)s.Flowsheet.RowCells(row);
        // An opened edit is cancelled at once, so it does not carry over to the next row.
        if (s.Flowsheet.BeginEdit(row)) s.Flowsheet.CancelEdit();
    }
    (void)HandOverLastEntry(s.Flowsheet, 5, false, QStringLiteral("TEMPSAVE"));
    s.Chart.AddInrPoints(lines);
    s.Chart.AddOutsidePoints(lines);
    for (int i = -1; i <= s.Chart.Points().size(); ++i)
        (void)s.Chart.MarkText(i);
    (void)OutsideLastInr(lines, first);
    s.GoalFigures.Read(first);
    s.ShowRate.Read(first);
    TTimeInRange tir;
    tir.SetGoal(first);
    tir.SetResults(TTimeInRange::FromChart(s.Chart), today);
    (void)tir.Text();
}
