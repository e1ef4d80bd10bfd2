#pragma once
// Two sizes of one task timed in turn within one run. Each round (one benchmark iteration) times
// the small size, repeated so that it takes about as long as the large one, and then the large
// size once, so a busier moment of a shared machine weighs on both alike. A round's ratio is the
// large time against the small time per call; the run reports the rounds' ratios (median, min,
// max) and the median times in milliseconds. The first round warms up and is not counted.
//
// For a task whose cost grows with its size, the floor is the ratio of the sizes: each item has
// to be read and handled once. `fixed` (optional) times the task with no items; its median is
// reported and taken off both sizes for the marginal ratio, which shows whether the items
// themselves scale when the task also has a cost of its own (a widget's frame, a query's set-up).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

namespace Interleaved {

inline double Seconds(const std::function<void()>& task, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        task();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// `sizeRatio` is large ÷ small in items: the small task repeats that many times per round.
inline void Run(benchmark::State& state, const std::function<void()>& small,
                const std::function<void()>& large, int sizeRatio,
                const std::function<void()>& fixed = {}) {
    std::vector<double> smalls, larges, fixeds, ratios;
    bool warm = false;
    for (auto _ : state) {
        const double f = fixed ? Seconds(fixed, sizeRatio) / sizeRatio : 0;
        const double s = Seconds(small, sizeRatio) / sizeRatio;
        const double l = Seconds(large, 1);
        state.SetIterationTime(f * sizeRatio + s * sizeRatio + l);
        if (!warm) {
            warm = true;
            continue;
        }
        fixeds.push_back(f);
        smalls.push_back(s);
        larges.push_back(l);
        ratios.push_back(l / s);
    }
    if (ratios.empty()) return;
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    const double f = Median(fixeds), s = Median(smalls), l = Median(larges);
    state.counters["small_ms"] = s * 1000;
    state.counters["large_ms"] = l * 1000;
    if (fixed) {
        state.counters["fixed_ms"] = f * 1000;
        if (s > f) state.counters["marginal_ratio"] = (l - f) / (s - f);
    }
}

} // namespace Interleaved
