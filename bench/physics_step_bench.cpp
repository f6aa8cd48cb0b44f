// One physics step of the engine beside the physics library stepping the same bodies by itself.
//
// The scene: a ground box and N boxes of 1 x 1 x 2 m on a 3 m grid, each sliding off in its own
// direction, free to turn, falling asleep once at rest as the engine's bodies do (the raw world's
// bodies have the engine's sleeping thresholds). The engine's case runs one frame of exactly one fixed
// step (its hooks, the scene sync, the step and the write-back of poses); the raw case steps a
// world built by hand with the same shapes, masses, damping and step, and reads every body's pose
// back as the game would. The engine's figure should stay within 1.15x of the raw one.
// BM_PhysicsStepAmongStaticColliders: the same kind of step with thousands of walls standing by.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace {

using namespace sky;

constexpr float kAngularDrag = 0.05f;  // the RigidBody default
constexpr int kSettleSteps = 30;

Vec3 startOf(int i, int side) { return {(i % side) * 3.0f - side * 1.5f, 1.0f, (i / side) * 3.0f - side * 1.5f}; }
Vec3 slideOf(int i) { return {std::cos(i * 2.39996f) * 3.0f, 0, std::sin(i * 2.39996f) * 3.0f}; }
int sideOf(int bodies) { return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bodies)))); }

void BM_PhysicsStepEngine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int side = sideOf(n);
    Engine engine;
    engine.addModule<PhysicsWorld>();
    SceneObject& ground = engine.scene().create("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().setSize({400, 1, 400});
    for (int i = 0; i < n; ++i) {
        SceneObject& o = engine.scene().create("Crate" + std::to_string(i));
        o.setPosition(startOf(i, side));
        o.add<BoxCollider>().setSize({1, 1, 2});
        o.add<RigidBody>().setVelocity(slideOf(i));
    }
    for (int i = 0; i < kSettleSteps; ++i) engine.tick(Time::fixedStep);
    for (auto _ : state) engine.tick(Time::fixedStep);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PhysicsStepEngine)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

// A step among a city's worth of static walls: N boxes that code never touches after building
// them, and 100 sliding crates. What the step costs beyond the crates is the engine noticing
// that none of the walls changed.
void BM_PhysicsStepAmongStaticColliders(benchmark::State& state) {
    const int walls = static_cast<int>(state.range(0));
    constexpr int kCrates = 100;
    Engine engine;
    engine.addModule<PhysicsWorld>();
    SceneObject& ground = engine.scene().create("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().setSize({4000, 1, 4000});
    const int side = sideOf(walls);
    for (int i = 0; i < walls; ++i) {
        SceneObject& o = engine.scene().create("Wall" + std::to_string(i));
        o.setPosition({(i % side) * 8.0f - side * 4.0f, 2, (i / side) * 8.0f + 20});
        o.add<BoxCollider>().setSize({4, 4, 0.5f});
    }
    for (int i = 0; i < kCrates; ++i) {
        SceneObject& o = engine.scene().create("Crate" + std::to_string(i));
        o.setPosition(startOf(i, sideOf(kCrates)) + Vec3(0, 0, -40));
        o.add<BoxCollider>().setSize({1, 1, 2});
        o.add<RigidBody>().setVelocity(slideOf(i));
    }
    for (int i = 0; i < kSettleSteps; ++i) engine.tick(Time::fixedStep);
    for (auto _ : state) engine.tick(Time::fixedStep);
    state.SetItemsProcessed(state.iterations() * walls);
}
BENCHMARK(BM_PhysicsStepAmongStaticColliders)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

struct RawWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(200, 0.5f, 200)};
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 1)};
    std::unique_ptr<btCollisionObject> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;

    explicit RawWorld(int n) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get());
        const int side = sideOf(n);
        btVector3 inertia;
        crateShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < n; ++i) {
            const Vec3 p = startOf(i, side);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &crateShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(0.02f, 0.02f);  // the engine's
            body->setDamping(0, 1 - std::exp(-kAngularDrag));
            const Vec3 v = slideOf(i);
            body->setLinearVelocity(btVector3(v.x, v.y, v.z));
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        poses.resize(bodies.size());
        for (int i = 0; i < kSettleSteps; ++i) step();
    }
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
    void step() {
        world.stepSimulation(Time::fixedStep, 0, Time::fixedStep);
        for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
    }
};

void BM_PhysicsStepRaw(benchmark::State& state) {
    RawWorld raw(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        raw.step();
        benchmark::DoNotOptimize(raw.poses.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStepRaw)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

}  // namespace
