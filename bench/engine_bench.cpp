// The engine's per-frame walks as the city grows: objects whose components have no per-frame hooks
// (buildings, props, markers), animation players, world transforms read under deep parents, and ray
// casts in a frame in which bodies moved. Each case is measured at three sizes so that the growth
// shows: a flat or linear cost per object is the aim.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/animation/animation_player.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace {

using namespace sky;

constexpr float kFrame = 1.0f / 60;

// A component with data and no hooks, as most of a city's components are.
struct Marker : Component {
    int kind = 0;
};

// A component that does its share every frame; a fixed number of these sit beside the markers.
struct Drifter : Component {
    void onFrame() override { object().setLocalPosition(object().localPosition() + Vec3(0, 0, Time::delta())); }
};

// N objects whose components have empty hooks, beside 100 objects that move every frame. The frame
// should cost the same whatever N is.
void BM_FrameWithEmptyHooks(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = engine.scene().create("Prop" + std::to_string(i));
        o.add<Marker>().kind = i % 7;
        o.add<Marker>();
    }
    for (int i = 0; i < 100; ++i) engine.scene().create("Mover" + std::to_string(i)).add<Drifter>();
    engine.tick(kFrame);
    for (auto _ : state) engine.tick(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithEmptyHooks)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// N animation players, each looping a clip that bobs its object: the frame should grow linearly.
void BM_FrameWithAnimationPlayers(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = engine.scene().create("Sign" + std::to_string(i));
        auto& player = o.add<AnimationPlayer>();
        AnimationClip clip;
        clip.name = "Bob";
        clip.length = 2;
        clip.loop = true;
        AnimationKey low, high;
        low.time = 0;
        low.position = Vec3(0, 0, 0);
        high.time = 2;
        high.position = Vec3(0, 1, 0);
        clip.keys = {low, high};
        player.clips.push_back(clip);
    }
    engine.tick(kFrame);
    for (auto _ : state) engine.tick(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithAnimationPlayers)->Arg(250)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Reads the world pose of its object every frame, as cameras, followers and the HUD's markers do.
struct PoseReader : Component {
    Vec3 sum{0, 0, 0};
    void onFrame() override { sum += object().position() + object().forward(); }
};

// 1,000 objects at the bottom of parent chains `depth` long; one root turns every frame, so the
// poses under it change while the others stay.
void BM_WorldPoseReads(benchmark::State& state) {
    Engine engine;
    const int depth = static_cast<int>(state.range(0));
    constexpr int kChains = 50, kLeavesPerChain = 20;
    std::vector<SceneObject*> roots;
    for (int c = 0; c < kChains; ++c) {
        SceneObject* at = &engine.scene().create("Block" + std::to_string(c));
        at->setLocalPosition({c * 10.0f, 0, 0});
        roots.push_back(at);
        for (int d = 1; d < depth; ++d) {
            at = &engine.scene().create("Part" + std::to_string(d), at);
            at->setLocalPosition({0, 1, 0});
            at->setLocalEulerAngles({0, 15, 0});
        }
        for (int l = 0; l < kLeavesPerChain; ++l) {
            SceneObject& leaf = engine.scene().create("Leaf" + std::to_string(l), at);
            leaf.setLocalPosition({static_cast<float>(l), 0, 0});
            leaf.add<PoseReader>();
        }
    }
    engine.tick(kFrame);
    float angle = 0;
    for (auto _ : state) {
        angle += 1;
        roots.front()->setLocalEulerAngles({0, angle, 0});
        engine.tick(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * kChains * kLeavesPerChain);
}
BENCHMARK(BM_WorldPoseReads)->Arg(2)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

// Casts `rays` rays a frame across a street of parked bodies, in frames in which a few of them
// are moved by code: the poses should be taken in once, not once per ray.
struct RayCaster : Component {
    int rays = 1;
    int hits = 0;
    void onFrame() override {
        PhysicsWorld& world = PhysicsWorld::get();
        for (int i = 0; i < rays; ++i)
            if (world.raycast({-5, 0.5f, i * 0.37f}, {1, 0, 0}, 500)) ++hits;
    }
};

struct Nudger : Component {
    float t = 0;
    void onFrame() override {
        t += Time::delta();
        object().setPosition(object().position() + Vec3(0, 0, 0.001f));
    }
};

void BM_RaycastsAmongMovedBodies(benchmark::State& state) {
    Engine engine;
    engine.addModule<PhysicsWorld>();
    SceneObject& ground = engine.scene().create("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().setSize({800, 1, 800});
    for (int i = 0; i < 800; ++i) {
        SceneObject& car = engine.scene().create("Car" + std::to_string(i));
        car.setPosition({(i % 40) * 4.0f, 0.5f, (i / 40) * 4.0f});
        car.add<BoxCollider>().setSize({1.8f, 1, 3.8f});
        car.add<RigidBody>().freezeRotation = true;
        if (i % 100 == 0) car.add<Nudger>();
    }
    engine.scene().create("Laser").add<RayCaster>().rays = static_cast<int>(state.range(0));
    for (int i = 0; i < 60; ++i) engine.tick(kFrame);
    for (auto _ : state) engine.tick(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaycastsAmongMovedBodies)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
