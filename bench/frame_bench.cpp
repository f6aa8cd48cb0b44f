// Frame cost of a plain scene: 1,000 objects, each with a small component that moves it.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {

struct Drifter : sky::Component {
    float speed = 1.0f;
    void onFrame() override {
        object().setLocalPosition(object().localPosition() + sky::Vec3(0, 0, speed * sky::Time::delta()));
    }
};

void BM_FrameOf1000Objects(benchmark::State& state) {
    sky::Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.scene().create("Object" + std::to_string(i)).add<Drifter>();
    engine.tick(1.0f / 60.0f);
    for (auto _ : state) engine.tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOf1000Objects)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
