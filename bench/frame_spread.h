#pragma once
// Hitches: the frame times of level 1 of the game's own gameplay scene from the first frame after
// the scene's load, through the intro and into play (the objective dismissed at the intro's end).
// A case reports the median frame, the 99th percentile, the worst frame and which frame it was,
// and the worst over the median, with and without the first frame (a level's play should stay
// under 2).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"

namespace bench {

inline constexpr float kFrameTime = 1.0f / 60;
inline constexpr int kFrames = 1800;                             // 30 s of play from the load
inline constexpr int kObjectiveAt = static_cast<int>(27.5f * 60);  // the intro's end: the objective is dismissed

// The spread of one measure of each frame: median, 99th percentile, worst and where it was, worst
// over the median with and without the first frame, counters named after `measure`. The first
// frame is the one in which a level's switch draws the new scene for the first time (in the game,
// the frame of the load itself): its uploads and first shader uses are the load's.
inline void reportSpread(benchmark::State& state, const std::vector<double>& ms, const std::string& measure) {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const auto worst = std::max_element(ms.begin(), ms.end());
    state.counters[measure + " median ms"] = median;
    state.counters[measure + " p99 ms"] = sorted[sorted.size() * 99 / 100];
    state.counters[measure + " worst ms"] = *worst;
    state.counters[measure + " worst frame"] = static_cast<double>(worst - ms.begin());
    state.counters[measure + " worst/median"] = *worst / median;
    const auto worstAfter = std::max_element(ms.begin() + 1, ms.end());
    state.counters[measure + " worst/median after the first"] = *worstAfter / median;
    state.counters[measure + " worst frame after the first"] = static_cast<double>(worstAfter - ms.begin());
}

/// Runs `frame` kFrames times from the load, and reports the spread of the frames' CPU time (all
/// the process's threads: what a frame had to do, whoever else shares the machine) and of their
/// wall-clock time; the label lists the five frames that took the most CPU.
inline void timeFrames(benchmark::State& state, const std::function<void()>& frame) {
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    std::vector<double> cpu, wall;
    cpu.reserve(kFrames);
    wall.reserve(kFrames);
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            if (i == kObjectiveAt) skyrook::registry::gamePlay()->OkButton_OnClick();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpuNow();
            frame();
            cpu.push_back(cpuNow() - cpuStart);
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    reportSpread(state, cpu, "cpu");
    reportSpread(state, wall, "wall");
    std::vector<size_t> order(cpu.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::partial_sort(order.begin(), order.begin() + 5, order.end(), [&](size_t a, size_t b) { return cpu[a] > cpu[b]; });
    std::string label = "most CPU in frames:";
    for (size_t k = 0; k < 5; ++k) label += " " + std::to_string(order[k]) + " (" + std::to_string(static_cast<int>(cpu[order[k]] + 0.5)) + " ms)";
    state.SetLabel(label);
}

/// An engine with the game installed, on level 1.
inline std::unique_ptr<sky::Engine> gameEngine() {
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    return engine;
}

}  // namespace bench
