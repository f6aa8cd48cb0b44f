#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_file.h"
#include "game/game_runtime.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_model.h"
#include "kits/vehicle/vehicle_models.h"

using namespace sky;

namespace {

constexpr float kFrame = Time::fixedStep;

const VehicleModelKind kKinds[] = {VehicleModelKind::Hatchback, VehicleModelKind::Saloon, VehicleModelKind::Van,
                                   VehicleModelKind::Pickup, VehicleModelKind::Police, VehicleModelKind::Motorbike};

// Edges of the mesh not matched by as many edges running the other way: none for a surface (or a
// set of surfaces, some touching) that is closed and wound one way round.
int openEdges(const ModelMesh& m) {
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&](Vec3 p) {
        const auto key = std::tuple{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
        return ids.try_emplace(key, static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> directed;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const int a = id(m.vertices[m.indices[t]].position), b = id(m.vertices[m.indices[t + 1]].position),
                  c = id(m.vertices[m.indices[t + 2]].position);
        for (auto e : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++directed[e];
    }
    int open = 0;
    for (const auto& [edge, n] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != n) ++open;
    }
    return open;
}

TEST(VehicleModels, EveryMeshIsClosedAndWoundOutwards) {
    for (VehicleModelKind kind : kKinds) {
        const VehicleModelParts& parts = vehicleModel(kind);
        SCOPED_TRACE(vehicleModelName(kind));
        std::vector<const ModelMesh*> meshes{parts.body.get(), parts.wheel.get()};
        if (parts.door) meshes.push_back(parts.door.get());
        for (const ModelMesh* m : meshes) {
            ASSERT_NE(m, nullptr);
            EXPECT_GT(m->triangleCount(), 10u) << m->name;
            EXPECT_EQ(openEdges(*m), 0) << m->name;
            // Wound outwards: the enclosed volume, summed from the faces, comes out positive.
            double volume = 0;
            for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
                const Vec3 a = m->vertices[m->indices[t]].position, b = m->vertices[m->indices[t + 1]].position,
                           c = m->vertices[m->indices[t + 2]].position;
                volume += glm::dot(a, glm::cross(b, c)) / 6.0;
            }
            EXPECT_GT(volume, 0.0) << m->name;
        }
        EXPECT_EQ(parts.wheels.size(), kind == VehicleModelKind::Motorbike ? 2u : 4u);
        for (const Vec3& w : parts.wheels) EXPECT_FLOAT_EQ(w.y, parts.wheelRadius) << "a wheel off the ground";
    }
}

class VehicleModelWorld : public testing::Test {
protected:
    CapturingLog log;
    Engine engine;
    PhysicsWorld& world = engine.addModule<PhysicsWorld>();

    VehicleModelWorld() {
        skyrook::registerGameComponents(ComponentRegistry::global());
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) engine.tick(kFrame);
    }
    SceneObject& prefab(const std::string& file, Vec3 at) {
        const std::string text = R"({"objects": [{"prefab": ")" + file + R"(", "position": [)" + std::to_string(at.x) + ", " +
                                 std::to_string(at.y) + ", " + std::to_string(at.z) + "]}]}";
        const ScenePlan plan = planSceneText(SKYROOK_CONTENT_DIR, "test", text);
        EXPECT_TRUE(plan.ok()) << file << ": " << (plan.errors.lines().empty() ? "" : plan.errors.lines().front());
        std::vector<std::string> errors;
        const auto made = instantiatePlan(engine.scene(), plan, nullptr, errors);
        EXPECT_FALSE(made.empty()) << file;
        return *made.front();
    }
};

// Each vehicle prefab dropped on a floor settles on its wheels: every tyre touches the ground and
// sits where the body's arch is, so the wheels seen are the physics wheels.
TEST_F(VehicleModelWorld, EveryVehiclePrefabRestsOnItsWheelsUnderItsArches) {
    engine.scene().create("Floor").add<BoxCollider>().setSize(Vec3(200, 1, 200));
    engine.scene().find("Floor")->setPosition({0, -0.5f, 0});
    const char* files[] = {"prefabs/vehicles/car.json", "prefabs/vehicles/hatchback.json", "prefabs/vehicles/van.json",
                           "prefabs/vehicles/pickup.json", "prefabs/vehicles/police_car.json",
                           "prefabs/vehicles/motorbike.json"};
    std::vector<SceneObject*> vehicles;
    std::vector<std::string> names;
    float x = -30;
    for (const char* file : files) {
        vehicles.push_back(&prefab(file, {x, 0.8f, 0}));
        names.push_back(file);
        x += 10;
    }
    // A body without physics wheels (a level's pushed car): the model's own wheels.
    SceneObject& plain = engine.scene().create("PlainBody");
    plain.setPosition({x, 1, 0});
    plain.add<RigidBody>().mass = 200;
    plain.add<BoxCollider>().setSize({2, 1.4f, 4});
    plain.add<VehicleModel>().rideHeight = 0.7f;
    vehicles.push_back(&plain);
    names.push_back("a plain body");
    seconds(3);
    for (size_t i = 0; i < vehicles.size(); ++i) {
        SCOPED_TRACE(names[i]);
        SceneObject& v = *vehicles[i];
        const auto* look = v.get<VehicleModel>();
        ASSERT_NE(look, nullptr);
        const VehicleModelParts& parts = vehicleModel(look->model);
        const SceneObject* shell = v.find("Model");
        ASSERT_NE(shell, nullptr);
        ASSERT_NE(look->bodyRenderer(), nullptr);
        EXPECT_EQ(look->bodyRenderer()->model, parts.body);
        // The tyres: under the wheel visuals of the physics, or (no physics wheels) the model's own.
        std::vector<const SceneObject*> tyres;
        if (const auto* physics = v.get<VehicleBody>()) {
            for (const VehicleWheel& w : physics->wheels) {
                ASSERT_NE(w.visual.tryGet(), nullptr);
                tyres.push_back(w.visual->find("Tyre"));
                ASSERT_NE(tyres.back(), nullptr) << w.visual->path();
                EXPECT_FLOAT_EQ(w.radius, parts.wheelRadius);
            }
        } else {
            for (const SceneObject* c : v.children())
                if (c->name() == "Wheel") tyres.push_back(c);
        }
        ASSERT_EQ(tyres.size(), parts.wheels.size());
        for (size_t w = 0; w < tyres.size(); ++w) {
            const Vec3 tyre = tyres[w]->position();
            EXPECT_NEAR(tyre.y, parts.wheelRadius, 0.04f) << "wheel " << w << " not on the ground";
            const Vec3 arch = shell->transformPoint(parts.wheels[w]);
            EXPECT_LT(glm::distance(tyre, arch), 0.06f) << "wheel " << w << " away from its arch";
        }
        EXPECT_GT((v.rotation() * axis::up).y, 0.99f);
    }
}

// A vehicle moved by traffic (kinematic): its wheels roll with the distance and steer into the
// turn; its lamps follow the engine and its brake lights the slowing down.
TEST_F(VehicleModelWorld, AVehicleOnItsPathRollsItsWheelsSteersAndShowsItsBrakeLights) {
    SceneObject& car = prefab("prefabs/vehicles/car.json", {0, 0.22f, 0});
    car.get<RigidBody>()->setKinematic(true);
    auto& look = *car.get<VehicleModel>();
    auto& driver = *car.get<VehicleDriver>();
    const VehicleModelParts& parts = vehicleModel(look.model);
    SceneObject& front = *car.find("WheelFL");
    SceneObject& rear = *car.find("WheelRL");
    const float dt = 1.0f / 50;
    engine.tick(dt);
    EXPECT_EQ(look.lampGlow(), Vec3(0)) << "parked with the engine off: no lamps";

    driver.setStatus(VehicleStatus::AIDriven);
    // Straight ahead at 10 m/s for a second: a quarter turn of the wheel is 0.5 pi r metres.
    for (int i = 0; i < 50; ++i) {
        car.setPosition(car.position() + car.forward() * (10 * dt));
        engine.tick(dt);
    }
    const float turns = 10 / (2 * 3.14159265f * parts.wheelRadius);
    const Vec3 rolled = (rear.localRotation() * axis::forward);
    const float expectedAngle = std::fmod(turns * 360.0f, 360.0f) * 3.14159265f / 180;
    EXPECT_NEAR(std::atan2(-rolled.y, rolled.z), std::remainder(expectedAngle, 2 * 3.14159265f), 0.05f);
    EXPECT_FALSE(look.braking());
    EXPECT_NEAR(look.lampGlow().x, 0.9f, 1e-4f);
    EXPECT_NEAR(look.lampGlow().y, 0.3f, 1e-4f);

    // A right turn on a 10 m radius: the front wheels turn right (atan(wheelbase / 10)), the rear ones stay.
    for (int i = 0; i < 50; ++i) {
        car.setPosition(car.position() + car.forward() * (10 * dt));
        car.setEulerAngles(car.eulerAngles() + Vec3(0, 57.2958f * dt, 0));
        engine.tick(dt);
    }
    const Vec3 frontHeading = front.localRotation() * axis::right;
    const float steer = std::atan2(-frontHeading.z, frontHeading.x) * 57.2958f;
    EXPECT_NEAR(steer, std::atan(parts.wheelbase() / 10) * 57.2958f, 1.5f);
    const Vec3 rearHeading = rear.localRotation() * axis::right;
    EXPECT_NEAR(rearHeading.z, 0.0f, 1e-3f);

    // Slowing down from 10 m/s to standing in half a second lights the brake lights; standing
    // with the engine on keeps them lit.
    for (int i = 0; i < 25; ++i) {
        car.setPosition(car.position() + car.forward() * ((10 - 0.4f * static_cast<float>(i) * 2) * dt));
        engine.tick(dt);
        if (i > 1) {
            EXPECT_TRUE(look.braking()) << "frame " << i;
        }
    }
    seconds(1);
    EXPECT_TRUE(look.braking());
    EXPECT_NEAR(look.lampGlow().y, 1.4f, 1e-4f);
}

}  // namespace
