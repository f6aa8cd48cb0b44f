#pragma once
// The counters every windowed frame benchmark reports: frames a second on the wall clock, and the
// CPU milliseconds a frame of all the process's threads (the software rasterizer's included), which
// on a shared machine is a steadier measure of a frame's work than the wall clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace bench {

/// CPU seconds the whole process has used so far, all its threads.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// Sets "fps" and "cpu ms" for the frames run since `cpuBefore` (processCpuSeconds() then).
inline void countFrames(benchmark::State& state, double cpuBefore) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu ms"] = (processCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(state.iterations());
}

}  // namespace bench
