// The list controls under load: completing one typed character in a short list of 10,000
// items, and browsing a long list over 1,000,000 sorted records from top to bottom by pages.
// Run offscreen (QT_QPA_PLATFORM=offscreen). Compare the figures as ratios from one run.
#include "kxcombobox.h"
#include "kxlistbox.h"
#include "syntheticsource.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {
QStringList ShortItems(int n) {
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i)
        lines.append(QString::number(i + 1) +
                     QStringLiteral("^ITEM %1").arg(i, 5, 10, QChar(u'0')));
    return lines;
}

// One typed character searched, completed and shown; the box is emptied between rounds.
void BM_CompleteOneCharacter(benchmark::State& state) {
    QWidget form;
    auto* combo = new TKXComboBox(&form);
    combo->SetStyle(kxcsDropDown);
    combo->SetPieces(QStringLiteral("2"));
    combo->Items().Assign(ShortItems(int(state.range(0))));
    combo->setGeometry(0, 0, 200, combo->EditHeight());
    form.show();
    combo->Edit()->setFocus();
    for (auto _ : state) {
        QTest::keyClick(combo->Edit(), Qt::Key_I);
        benchmark::DoNotOptimize(combo->ItemIndex());
        state.PauseTiming();
        combo->SetItemIndex(-1);
        state.ResumeTiming();
    }
    state.counters["items"] = double(combo->ListBox()->Count());
}
BENCHMARK(BM_CompleteOneCharacter)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The worst case for the prefix search: the only match is the last item.
void BM_CompleteLastItem(benchmark::State& state) {
    QWidget form;
    auto* combo = new TKXComboBox(&form);
    combo->SetStyle(kxcsDropDown);
    combo->SetPieces(QStringLiteral("2"));
    QStringList lines = ShortItems(int(state.range(0)) - 1);
    lines.append(QStringLiteral("0^ZULU"));
    combo->Items().Assign(lines);
    form.show();
    combo->Edit()->setFocus();
    for (auto _ : state) {
        QTest::keyClick(combo->Edit(), Qt::Key_Z);
        benchmark::DoNotOptimize(combo->ItemIndex());
        state.PauseTiming();
        combo->SetItemIndex(-1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompleteLastItem)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Page Down from the first to the last record; the cost of the first and the last tenth of the
// pages is reported per page, with the largest number of items the list ever held.
void BM_BrowseLongList(benchmark::State& state) {
    const TSyntheticSource source(1000000);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        QWidget form;
        auto* list = new TKXListBox(&form);
        list->setGeometry(0, 0, 300, 400);
        list->SetPieces(QStringLiteral("2"));
        list->SetLongList(true);
        list->OnNeedData = [&](TKXListBox* l, const QString& start, int direction, int) {
            l->ForDataUse(direction > 0 ? source.Forward(start, 44) : source.Backward(start, 44));
        };
        form.show();
        list->InitLongList(QString());
        std::vector<double> pageNs;
        int maxHeld = 0;
        for (;;) {
            const int before = list->TopIndex();
            const auto t0 = Clock::now();
            list->NavigationKey(Qt::Key_PageDown);
            pageNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
            maxHeld = std::max(maxHeld, list->Count());
            if (list->TopIndex() == before && list->FocusIndex() == list->Count() - 1) break;
        }
        const size_t tenth = std::max<size_t>(1, pageNs.size() / 10);
        double first = 0, last = 0;
        for (size_t i = 0; i < tenth; ++i) {
            first += pageNs[i];
            last += pageNs[pageNs.size() - 1 - i];
        }
        state.counters["pages"] = double(pageNs.size());
        state.counters["max_items_held"] = double(maxHeld);
        state.counters["first_page_us"] = first / double(tenth) / 1000.0;
        state.counters["last_page_us"] = last / double(tenth) / 1000.0;
        state.counters["last_over_first"] = last / first;
        state.counters["last_record"] = list->ItemID().toDouble();
    }
}
BENCHMARK(BM_BrowseLongList)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
