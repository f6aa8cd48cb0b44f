// Frame cost of a physics scene at 60 frames a second: bodies go round circles on the ground through
// static trigger volumes that count their stays. Dynamic bodies are steered by forces and slide
// on the ground; kinematic ones are moved by code every frame, as path followers move traffic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace {

using namespace sky;

// Steers its body along a circle round `pivot` at `speed` m/s.
struct CircleDriver : Component {
    Vec3 pivot{0, 0, 0};
    float speed = 6;
    RigidBody* body = nullptr;
    void onPhysicsStep() override {
        const Vec3 out = object().position() - pivot;
        const Vec3 along = glm::normalize(Vec3(-out.z, 0, out.x));
        const Vec3 change = along * speed - body->velocity();
        body->addForce({change.x * 5, 0, change.z * 5}, ForceMode::Acceleration);
    }
};

// Moves its object along a circle round `pivot` every frame.
struct CircleMover : Component {
    Vec3 pivot{0, 0, 0};
    float speed = 6, radius = 4, angle = 0;
    void onFrame() override {
        angle += speed / radius * Time::delta();
        object().setPosition(pivot + Vec3(radius * std::cos(angle), 0.5f, radius * std::sin(angle)));
    }
};

struct StayCounter : Component {
    long long stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};

struct PhysicsScene {
    PhysicsScene(int bodies, int triggers, bool kinematic) {
        world.ignoreLayerCollision(16, 8);
        SceneObject& ground = engine.scene().create("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().setSize({400, 1, 400});
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bodies))));
        for (int i = 0; i < bodies; ++i) {
            const Vec3 pivot{(i % side) * 12.0f - side * 6.0f, 0, (i / side) * 12.0f - side * 6.0f};
            SceneObject& o = engine.scene().create("Car" + std::to_string(i));
            o.setPosition(pivot + Vec3(4, 0.5f, 0));
            o.add<BoxCollider>().setSize({1, 1, 2});
            auto& body = o.add<RigidBody>();
            body.freezeRotation = true;
            body.isKinematic = kinematic;
            if (kinematic) {
                o.add<CircleMover>().pivot = pivot;
            } else {
                auto& driver = o.add<CircleDriver>();
                driver.pivot = pivot;
                driver.body = &body;
            }
        }
        for (int i = 0; i < triggers; ++i) {
            const float angle = i * 2.39996f;  // spread like sunflower seeds over the area
            const float radius = side * 6.0f * std::sqrt((i + 0.5f) / triggers);
            SceneObject& o = engine.scene().create("Zone" + std::to_string(i));
            o.setPosition({radius * std::cos(angle), 1, radius * std::sin(angle)});
            auto& volume = o.add<BoxCollider>();
            volume.setTrigger(true);
            volume.setSize({4, 2, 4});
            o.add<StayCounter>();
        }
        for (int i = 0; i < 120; ++i) engine.tick(1.0f / 60.0f);  // settle on the ground
    }

    Engine engine;
    PhysicsWorld& world = engine.addModule<PhysicsWorld>();
};

void BM_PhysicsFrame(benchmark::State& state) {
    PhysicsScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) scene.engine.tick(1.0f / 60.0f);
    long long stays = 0;
    for (const auto& c : scene.engine.scene().components())
        if (auto* counter = dynamic_cast<StayCounter*>(c.get())) stays += counter->stays;
    state.counters["trigger_stays"] = static_cast<double>(stays);
    state.SetItemsProcessed(state.iterations());
}
// Arguments: bodies, triggers, kinematic (0: dynamic bodies on the ground).
BENCHMARK(BM_PhysicsFrame)
    ->ArgNames({"bodies", "triggers", "kinematic"})
    ->Args({200, 50, 0})
    ->Args({400, 100, 0})
    ->Args({800, 200, 0})
    ->Args({200, 50, 1})
    ->Args({400, 100, 1})
    ->Args({800, 200, 1})
    ->Unit(benchmark::kMicrosecond);

// One ray across the busy scene, as the laser casts one a frame.
void BM_RaycastInBusyScene(benchmark::State& state) {
    PhysicsScene scene(200, 50, false);
    for (auto _ : state) {
        auto hit = scene.world.raycast({-100, 0.5f, 1}, {1, 0, 0.05f}, 200);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RaycastInBusyScene)->Unit(benchmark::kMicrosecond);

// Leaving a scene: a city's worth of static walls, a car for every 20 of them and a trigger for
// every 10, all let go when the scene is replaced. The time should grow with the count, not its
// square.
void BM_SceneUnload(benchmark::State& state) {
    const int walls = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(walls))));
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<Engine>();
        Engine& engine = *made;
        engine.addModule<PhysicsWorld>();
        SceneObject& ground = engine.scene().create("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().setSize({side * 8.0f, 1, side * 8.0f});
        for (int i = 0; i < walls; ++i) {
            const Vec3 at{(i % side) * 8.0f - side * 4.0f, 1, (i / side) * 8.0f - side * 4.0f};
            SceneObject& wall = engine.scene().create("Wall");
            wall.setPosition(at);
            wall.add<BoxCollider>().setSize({4, 2, 1});
            if (i % 10 == 0) {
                SceneObject& zone = engine.scene().create("Zone");
                zone.setPosition(at + Vec3(0, 0, 3));
                zone.add<BoxCollider>().setTrigger(true);
            }
            if (i % 20 == 0) {
                SceneObject& car = engine.scene().create("Car");
                car.setPosition(at + Vec3(2, 0, 2));
                car.add<BoxCollider>().setSize({1, 1, 2});
                car.add<RigidBody>();
            }
        }
        for (int i = 0; i < 3; ++i) engine.tick(1.0f / 60.0f);
        state.ResumeTiming();
        engine.replaceScene("Next");
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneUnload)->ArgName("walls")->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
