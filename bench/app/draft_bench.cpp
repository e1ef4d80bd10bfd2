// The visit's draft: what one write costs and what a change costs the user-interface thread.
//
// BM_DraftWrite: one draft with a 20 KB note made into its text and written atomically (the
// temporary file, flush, rename) as the writer thread does it; p50/p95/max in ms over every write
// of the run. Target: p95 at most 5 ms.
//
// BM_ChangeOnUiThread: what the typing path pays per change, the snapshot of the real window's
// pages (20 KB of comments included) and the hand-over to the writer, against the floor of copying
// the same bytes once; the rounds are interleaved and the ratio reported (median, min, max).
//
// BM_StartupDraftCheck: the start-up's part when there is no draft (the keeper with its writer
// thread, the draft's name, the look for the file, the first snapshot and the watch on the
// controls) against the same window's start-up without it, interleaved: the window built and its
// start-up run (here ending at once, with no server to reach), with and without the keeper.

#include "draftkeeper.h"
#include "draftstore.h"
#include "enterinfopage.h"
#include "exitpage.h"
#include "frmpellinor.h"
#include "messagebox.h"
#include "newentrypage.h"
#include "noteeditor.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double Median(std::vector<double> v) {
    return Percentile(std::move(v), 0.5);
}

QString LongNote() {
    QString note;
    for (int line = 0; note.size() < 20 * 1024; ++line)
        note +=
            QStringLiteral("Line %1 of the interim note: INR 2.4, no bleeding, diet unchanged.\n")
                .arg(line);
    return note;
}

TVisitDraft LongDraft() {
    TVisitDraft d;
    d.Owner = {QStringLiteral("127.0.0.1:9200"), QStringLiteral("101"), QStringLiteral("1001")};
    d.Started = QDateTime::currentDateTimeUtc();
    d.Comments = QStringLiteral("Feels well.");
    d.Note = TDraftNote::Interim;
    d.NoteText = LongNote();
    return d;
}

void BM_DraftWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = DraftPath(dir.filePath(QStringLiteral("drafts")), LongDraft().Owner);
    TVisitDraft draft = LongDraft();
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        draft.Comments = QStringLiteral("Feels well. ") + QString::number(++i);
        const auto start = Clock::now();
        const bool ok = WriteDraftFile(path, WriteVisitDraft(draft));
        times.push_back(Ms(Clock::now() - start));
        if (!ok) state.SkipWithError("write failed");
    }
    state.counters["p50_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["max_ms"] = Percentile(times, 1);
    state.counters["bytes"] = double(WriteVisitDraft(draft).size());
}
BENCHMARK(BM_DraftWrite)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMillisecond);

// A message box answered with its last button: the start-up ends at its first question.
class TLastButton : public TMessageBoxHandler {
public:
    int Show(const TMessageBoxRequest& request) override { return request.Answers().last(); }
};

// The window with its pages; without a server its start-up ends at once.
std::unique_ptr<TfrmPellinor> Window() {
    TStartupHooks hooks;
    hooks.StartTimeoutTimer = [] {};
    return std::make_unique<TfrmPellinor>(
        QStringList{QStringLiteral("S=127.0.0.1"), QStringLiteral("P=1"), QStringLiteral("D=1001")},
        hooks);
}

void BM_ChangeOnUiThread(benchmark::State& state) {
    QTemporaryDir dir;
    SetDraftFolder(dir.filePath(QStringLiteral("drafts")));
    TLastButton boxes;
    TMessageBoxHandler* previous = SetMessageBoxHandler(&boxes);
    {
        auto w = Window();
        // The long text in the comments, which every snapshot reads (the note's editor is read
        // only while a note is open, which needs a server).
        w->fraEnterInfo->fraNewEntry->memNCom->setPlainText(LongNote());
        TDraftKeeper keeper(*w);
        TDraftWriter writer;
        const QString path = keeper.Path();
        const QString note = LongNote();
        const QByteArray noteBytes = note.toUtf8();
        std::vector<double> ratios, changes, floors;
        constexpr int Rounds = 200;
        bool warm = false;
        for (auto _ : state) {
            const auto a = Clock::now();
            for (int i = 0; i < Rounds; ++i)
                writer.Submit(path, keeper.Snapshot());
            const auto b = Clock::now();
            for (int i = 0; i < Rounds; ++i) {
                // The floor: the note's characters copied once.
                QString copy(note.constData(), note.size());
                benchmark::DoNotOptimize(copy.data_ptr());
            }
            const auto c = Clock::now();
            state.SetIterationTime(std::chrono::duration<double>(c - a).count());
            if (!warm) {
                warm = true;
                continue;
            }
            changes.push_back(Ms(b - a) / Rounds);
            floors.push_back(Ms(c - b) / Rounds);
            ratios.push_back(changes.back() / floors.back());
        }
        writer.Flush();
        state.counters["change_ms"] = Median(changes);
        state.counters["floor_ms"] = Median(floors);
        state.counters["ratio"] = Median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        benchmark::DoNotOptimize(noteBytes.data());
    }
    SetMessageBoxHandler(previous);
    SetDraftFolder({});
}
BENCHMARK(BM_ChangeOnUiThread)
    ->Iterations(30)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartupDraftCheck(benchmark::State& state) {
    QTemporaryDir dir;
    SetDraftFolder(dir.filePath(QStringLiteral("drafts")));
    TLastButton boxes;
    TMessageBoxHandler* previous = SetMessageBoxHandler(&boxes);
    std::vector<double> with, without, ratios;
    bool warm = false;
    for (auto _ : state) {
        const auto a = Clock::now();
        {
            auto w = Window();
            benchmark::DoNotOptimize(w.get());
        }
        const auto b = Clock::now();
        {
            auto w = Window();
            // What the first activation adds when no draft is there: the keeper, its look for a
            // draft, the snapshot of the visit as loaded and the watch on the pages' controls.
            TDraftKeeper keeper(*w);
            keeper.Start();
            benchmark::DoNotOptimize(keeper.Path());
        }
        const auto c = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(c - a).count());
        if (!warm) {
            warm = true;
            continue;
        }
        without.push_back(Ms(b - a));
        with.push_back(Ms(c - b));
        ratios.push_back(with.back() / without.back());
    }
    state.counters["without_ms"] = Median(without);
    state.counters["with_ms"] = Median(with);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    SetMessageBoxHandler(previous);
    SetDraftFolder({});
}
BENCHMARK(BM_StartupDraftCheck)
    ->Iterations(20)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
