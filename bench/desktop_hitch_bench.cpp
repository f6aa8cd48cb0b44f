// Hitches in the window at 1280 x 720, vsync off (bench/frame_spread.h): level 1 from its load,
// 30 s of frames drawn and shown. Without a display the case is skipped.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_spread.h"
#include "desktop/desktop.h"
#include "engine/scene/scenes.h"

namespace {

void BM_HitchesInTheWindow(benchmark::State& state) {
    auto engine = bench::gameEngine();
    sky::desktop::DesktopOptions options;
    options.vsync = false;
    options.sound = false;
    std::string error;
    const auto desktop = sky::desktop::Desktop::open(*engine, options, error);
    if (!desktop) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    if (!sky::Scenes::get().loadNow("GamePlay")) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    bench::timeFrames(state, [&] { desktop->frame(bench::kFrameTime); });
}
BENCHMARK(BM_HitchesInTheWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
