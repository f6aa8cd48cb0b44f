// Hitches in the headless game (bench/frame_spread.h): level 1 from its load, 30 s of frames.
#include <benchmark/benchmark.h>

#include "bench/frame_spread.h"
#include "engine/scene/scenes.h"

namespace {

void BM_HitchesHeadless(benchmark::State& state) {
    auto engine = bench::gameEngine();
    if (!sky::Scenes::get().loadNow("GamePlay")) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    bench::timeFrames(state, [&] { engine->tick(bench::kFrameTime); });
}
BENCHMARK(BM_HitchesHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
