// Rendering both pages of the completed-visit letter to a PDF file: the shipped template read,
// the parameters composed (four weeks of calendar), the pages laid out and written. The target
// is 200 ms. The floor is what Qt's PDF writer alone costs for the same two pages: every text
// the letter prints drawn once at a fixed place, no template, no layout, no calendar drawing.
// BM_LetterAgainstFloor runs the two alternately in one loop and reports both and their ratio.

#include "dosingcalendar.h"
#include "letterparams.h"
#include "reportsystem.h"
#include "reporttemplate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A fixed day in place of the system date keeps the letter's text and its calendar the same from
// run to run, so timings stay comparable.
const QDate kToday(2026, 12, 21);

// Composes the values the letter prints: the clinic and patient fields go into c, the visit's
// dosing into v, and CompletedVisitParams turns both into name and value pairs.
TReportParams LetterParams() {
    TLetterCommon c;
    c.Clinic.LetterHeading = QStringLiteral("HALDEN MEDICAL CENTER");
    c.Clinic.LetterSiteAddress1 = QStringLiteral("Halden Medical Center");
    c.Clinic.LetterSiteAddress2 = QStringLiteral("1200 Harbour Road");
    c.Clinic.LetterSiteAddress3 = QStringLiteral("Halden, ME 04101");
    c.Clinic.LetterSignerName = QStringLiteral("Anna Lindqvist, PharmD");
    c.Clinic.LetterSignerTitle = QStringLiteral("Clinical Pharmacist Practitioner");
    c.Clinic.LetterClinicName = QStringLiteral("Anticoagulation Clinic");
    c.Clinic.LetterPhone = QStringLiteral("207-555-0100");
    c.Clinic.LetterFax = QStringLiteral("207-555-0101");
    c.Clinic.LetterTollFree = QStringLiteral("1-800-555-0199");
    c.Clinic.AppointmentTimeEnabled = true;
    c.Clinic.AppointmentTimeMode = 1;
    c.LetterName = QStringLiteral("Ms. INGRID M HALVORSEN");
    c.Address = {QStringLiteral("12 Fjord Lane "), QStringLiteral("Moss, ME  04102"), QString(),
                 QString()};
    c.ShownInrDate = QStringLiteral("12/18/26");
    c.Today = kToday;
    // 28 days after 12/21/2026 is 01/18/2027, so the calendar built below crosses a month and a
    // year end.
    c.NextDraw = kToday.addDays(28);
    c.NextDrawTime = QTime(9, 30);
    TCompletedVisitValues v;
    v.ShownInr = QStringLiteral("2.4");
    // The tablets and the mg must agree at the 5 mg strength: 1.5 tablets are 7.5 mg, and the
    // week's 7.5 tablets make 37.5 mg.
    v.DayTablets = {QStringLiteral("1"),   QStringLiteral("1.5"), QStringLiteral("1"),
                    QStringLiteral("0.5"), QStringLiteral("1"),   QStringLiteral("1.5"),
                    QStringLiteral("1")};
    v.DayMg = {QStringLiteral("5"),   QStringLiteral("7.5"), QStringLiteral("5"),
               QStringLiteral("2.5"), QStringLiteral("5"),   QStringLiteral("7.5"),
               QStringLiteral("5")};
    v.StrengthText = QStringLiteral("5");
    v.AddText =
        QStringLiteral("Please do not make any changes in your weekly dosages.  Continue weekly "
                       "schedule as below.\r\nSee you in four weeks.");
    v.Note = QStringLiteral("Please contact us if you have any questions.\r\n");
    v.UserName = QStringLiteral("PRAXIS,ANNA");
    TCalendarInput in;
    in.From = kToday;
    in.To = c.NextDraw;
    in.DayTablets = v.DayTablets;
    in.DayMg = v.DayMg;
    in.Strength = 5;
    v.Calendar = CalendarLines(BuildDosingCalendar(in), QStringLiteral("#ffcc99"));
    // The keys are stored in upper case; Floor relies on this when it looks up CALENDAR.
    TReportParams params;
    for (const auto& [name, value] : CompletedVisitParams(c, v).Set)
        params.insert(name.toUpper(), value);
    return params;
}

// Each benchmark builds one fixture before its loop, so composing Params is not in the measured
// time. Dir must stay declared before Pdf and FloorPdf, whose initialisers use it; it also removes
// the folder with both files at the end.
struct TFixture {
    QTemporaryDir Dir;
    QString Template = QStringLiteral(PELLINOR_REPORT_TEMPLATES "/CVisit.rav");
    TReportParams Params = LetterParams();
    TReportSystem System;
    QString Pdf = Dir.filePath(QStringLiteral("letter.pdf"));
    QString FloorPdf = Dir.filePath(QStringLiteral("floor.pdf"));
};

// Reads the template anew on each call, so the file's reading and parsing count in the time. The
// template must hold VComp, as the result of Find is dereferenced at once.
int Letter(TFixture& f) {
    const TReportTemplate t = ReadReportTemplate(f.Template);
    return f.System.WritePdf(t, *t.Find(QStringLiteral("VComp")), f.Params, f.Pdf);
}

// The same texts, each drawn once, on two pages of the same PDF writer set-up.
void Floor(TFixture& f) {
    QPdfWriter writer(f.FloorPdf);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // Declared after the writer, the painter is destroyed first and ends the document; this
    // happens before Floor returns, so finishing the file is timed too.
    QPainter p(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    // At 300 dots per inch 10.5 points are 43.75 units, so the step of 60 between lines keeps them
    // apart.
    font.setPointSizeF(10.5);
    font.setStyleStrategy(QFont::PreferNoShaping);
    p.setFont(font);
    int y = 100;
    for (auto it = f.Params.constBegin(); it != f.Params.constEnd(); ++it) {
        // The calendar is left for the second page, where it is drawn line by line.
        if (it.key() == u"CALENDAR") continue;
        p.drawText(100, y, *it);
        y += 60;
    }
    writer.newPage();
    y = 100;
    for (const QString& line :
         f.Params.value(QStringLiteral("CALENDAR")).split(QStringLiteral("\r\n"))) {
        p.drawText(100, y, line);
        y += 60;
    }
}

void BM_CompletedVisitLetterPdf(benchmark::State& state) {
    TFixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(Letter(f));
}
BENCHMARK(BM_CompletedVisitLetterPdf)->Unit(benchmark::kMillisecond);

void BM_PdfWriterFloor(benchmark::State& state) {
    TFixture f;
    for (auto _ : state)
        Floor(f);
}
BENCHMARK(BM_PdfWriterFloor)->Unit(benchmark::kMillisecond);

// Alternating the two in each iteration lets a change in the machine's load touch both alike. The
// time the library itself reports covers the pair; the counters separate them.
void BM_LetterAgainstFloor(benchmark::State& state) {
    TFixture f;
    qint64 letterNs = 0, floorNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(Letter(f));
        letterNs += timer.nsecsElapsed();
        timer.start();
        Floor(f);
        floorNs += timer.nsecsElapsed();
    }
    const double n = double(state.iterations());
    // Total nanoseconds to mean milliseconds: 300,000,000 ns over 10 iterations give 30 ms.
    state.counters["letter_ms"] = double(letterNs) / n / 1e6;
    state.counters["floor_ms"] = double(floorNs) / n / 1e6;
    // The ratio is taken from the totals, not averaged over iterations, and is 0 if no floor time
    // was recorded.
    state.counters["ratio"] = floorNs > 0 ? double(letterNs) / double(floorNs) : 0;
}
BENCHMARK(BM_LetterAgainstFloor)->Unit(benchmark::kMillisecond);

} // namespace
