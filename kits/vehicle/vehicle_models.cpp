#include "kits/vehicle/vehicle_models.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/core/engine_state.h"
#include "engine/render/model_builder.h"

namespace sky {
namespace {

using Look = ModelBuilder::Look;

constexpr float kPi = 3.14159265358979f;

const Look kPaint{{1, 1, 1}, ModelTint::Paint};
const Look kGlass{{0.12f, 0.16f, 0.21f}, ModelTint::Own};
const Look kUnder{{0.1f, 0.1f, 0.11f}, ModelTint::Own};
const Look kBumper{{0.16f, 0.16f, 0.17f}, ModelTint::Own};
const Look kHeadLamp{{1, 0.97f, 0.85f}, ModelTint::HeadLamp};
const Look kTailLamp{{0.85f, 0.06f, 0.05f}, ModelTint::TailLamp};
const Look kTyre{{0.07f, 0.07f, 0.075f}, ModelTint::Own};
const Look kHub{{0.72f, 0.73f, 0.75f}, ModelTint::Own};
const Look kHubCross{{0.28f, 0.29f, 0.3f}, ModelTint::Own};
const Look kChrome{{0.6f, 0.61f, 0.63f}, ModelTint::Own};
const Look kSeat{{0.08f, 0.07f, 0.07f}, ModelTint::Own};

// One car kind, in metres (z forward from the car's middle, y up from the ground).
struct CarShape {
    float length, width, wheelbase, track, wheelRadius, wheelHalfWidth;
    float sill;         // the body's underside
    float belt;         // the top of the lower body, where the windows begin
    float nose;         // the bonnet's height at the front
    float tail;         // the boot's height at the back
    float cabinRear, cabinFront;  // z of the cabin's foot, back and front
    float roofRear, roofFront;    // z of the roof's ends
    float roof;         // the roof's height
    float pillar;       // z of the middle pillar (the driver door's back edge)
    bool cargo = false;    // a van: the cabin behind the middle pillar is a painted box
    bool bed = false;      // a pickup: an open bed behind the cabin
    bool beacons = false;  // a police car: a light bar on the roof
};

// Hatchback, saloon, van, pickup, police (a saloon with beacons).
const CarShape kCars[] = {
    {3.9f, 1.72f, 2.45f, 1.48f, 0.31f, 0.1f, 0.26f, 0.9f, 0.74f, 0.92f, -1.75f, 0.45f, -1.62f, -0.25f, 1.54f, -0.45f},
    {4.5f, 1.78f, 2.7f, 1.52f, 0.33f, 0.11f, 0.27f, 0.88f, 0.7f, 0.86f, -1.25f, 0.75f, -0.85f, 0.0f, 1.56f, -0.3f},
    {4.9f, 1.9f, 3.0f, 1.62f, 0.34f, 0.12f, 0.3f, 1.0f, 0.88f, 1.0f, -2.3f, 1.45f, -2.3f, 0.95f, 2.05f, 0.55f, true},
    {5.0f, 1.86f, 3.05f, 1.6f, 0.36f, 0.12f, 0.36f, 1.02f, 0.9f, 1.02f, -0.45f, 1.05f, -0.4f, 0.55f, 1.78f, 0.2f, false, true},
    {4.6f, 1.8f, 2.72f, 1.52f, 0.33f, 0.11f, 0.27f, 0.88f, 0.7f, 0.86f, -1.3f, 0.75f, -0.9f, 0.0f, 1.56f, -0.3f, false, false, true},
};

// The points of a wheel arch over the wheel at `z`, from back to front, down to the sill.
void arch(std::vector<Vec2>& points, std::vector<Look>& looks, float z, float radius, float sill) {
    const float r = radius + 0.05f;
    auto add = [&](Vec2 p) {
        if (!points.empty() && glm::distance(points.back(), p) < 1e-3f) return;
        points.push_back(p);
        looks.push_back(kUnder);
    };
    add({z - r, sill});
    for (int i = 0; i <= 6; ++i) {
        const float a = kPi * (1 - static_cast<float>(i) / 6);
        add({z + r * std::cos(a), std::max(sill, radius + r * std::sin(a) * 0.95f)});
    }
    add({z + r, sill});
}

void lowerBody(ModelBuilder& b, const CarShape& s) {
    const float half = s.length / 2, axle = s.wheelbase / 2;
    std::vector<Vec2> p;
    std::vector<Look> looks;  // of the edge from each point to the next
    auto add = [&](Vec2 at, Look look) {
        p.push_back(at);
        looks.push_back(look);
    };
    // Along the underside from the back, over both arches, up the nose, back along the top.
    add({-half, s.sill + 0.14f}, kPaint);
    add({-half + 0.16f, s.sill}, kUnder);
    arch(p, looks, -axle, s.wheelRadius, s.sill);
    arch(p, looks, axle, s.wheelRadius, s.sill);
    add({half - 0.16f, s.sill}, kPaint);
    add({half, s.sill + 0.16f}, kPaint);
    add({half - 0.02f, s.nose - 0.08f}, kPaint);
    add({half - 0.12f, s.nose}, kPaint);
    // The bonnet rises to the windscreen's foot; the boot falls from the rear window to the tail.
    add({s.cabinFront, s.belt}, kPaint);
    add({s.cabinRear, s.belt}, kPaint);
    add({-half + 0.1f, s.tail}, kPaint);
    add({-half, s.tail - 0.08f}, kPaint);
    b.profile(p, s.width / 2, looks, kPaint);
}

void cabin(ModelBuilder& b, const CarShape& s) {
    const float foot = s.width / 2 - 0.05f, top = s.width / 2 - (s.cargo ? 0.08f : 0.2f);
    // A block from z0 to z1 at the foot and r0 to r1 under the roof, with a look per face.
    auto part = [&](float z0, float z1, float r0, float r1, const std::array<Look, 6>& faces) {
        std::array<Vec3, 8> k;
        for (int i = 0; i < 8; ++i) {
            const bool up = (i & 2) != 0, front = (i & 4) != 0;
            const float x = ((i & 1) ? 1.0f : -1.0f) * (up ? top : foot);
            k[i] = {x, up ? s.roof : s.belt - 0.02f, up ? (front ? r1 : r0) : (front ? z1 : z0)};
        }
        b.block(k, faces);
    };
    // Where the middle pillar meets the roof line.
    const float t = (s.pillar - s.cabinRear) / (s.cabinFront - s.cabinRear);
    const float roofAtPillar = s.roofRear + (s.roofFront - s.roofRear) * t;
    const Look back = s.cargo ? kPaint : kGlass;
    part(s.cabinRear, s.pillar, s.roofRear, roofAtPillar, {back, back, kPaint, kPaint, back, kPaint});
    part(s.pillar, s.cabinFront, roofAtPillar, s.roofFront, {kGlass, kGlass, kPaint, kPaint, kPaint, kGlass});
    // Pillars and the roof's edges, a little proud of the glass.
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 footRear{side * foot, s.belt, s.cabinRear}, footFront{side * foot, s.belt, s.cabinFront};
        const Vec3 roofRear{side * top, s.roof, s.roofRear}, roofFront{side * top, s.roof, s.roofFront};
        b.bar(footFront, roofFront, 0.045f, kPaint);
        b.bar(footRear, roofRear, 0.06f, kPaint);
        b.bar({side * foot, s.belt, s.pillar}, {side * top, s.roof, roofAtPillar}, 0.05f, kPaint);
        b.bar(roofRear, roofFront, 0.04f, kPaint);
    }
}

void lamps(ModelBuilder& b, const CarShape& s) {
    const float half = s.length / 2;
    const float w = s.width / 2;
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side * (w - 0.08f), x1 = side * (w - 0.36f);
        b.box({std::min(x0, x1), s.nose - 0.2f, half - 0.16f}, {std::max(x0, x1), s.nose - 0.07f, half + 0.01f}, kHeadLamp);
        b.box({std::min(x0, x1), s.tail - 0.24f, -half - 0.02f}, {std::max(x0, x1), s.tail - 0.1f, -half + 0.12f}, kTailLamp);
    }
    // Bumpers, across the whole width.
    b.box({-w, s.sill + 0.02f, half - 0.1f}, {w, s.sill + 0.2f, half + 0.06f}, kBumper);
    b.box({-w, s.sill + 0.02f, -half - 0.06f}, {w, s.sill + 0.2f, -half + 0.1f}, kBumper);
}

void extras(ModelBuilder& b, const CarShape& s) {
    const float w = s.width / 2, half = s.length / 2;
    if (s.bed) {
        // The bed: a dark floor, low sides and a tailgate behind the cabin.
        const float from = -half + 0.05f, to = s.cabinRear - 0.02f, wall = s.belt + 0.32f;
        b.box({-w + 0.1f, s.belt - 0.02f, from + 0.1f}, {w - 0.1f, s.belt + 0.03f, to}, kUnder);
        b.box({-w, s.belt - 0.02f, from}, {-w + 0.1f, wall, to}, kPaint);
        b.box({w - 0.1f, s.belt - 0.02f, from}, {w, wall, to}, kPaint);
        b.box({-w, s.belt - 0.02f, from}, {w, wall, from + 0.1f}, kPaint);
    }
    if (s.beacons) {
        const float z = (s.roofRear + s.roofFront) / 2;
        b.box({-0.55f, s.roof - 0.01f, z - 0.14f}, {0.55f, s.roof + 0.06f, z + 0.14f}, kBumper);
        b.box({-0.52f, s.roof + 0.06f, z - 0.12f}, {-0.04f, s.roof + 0.17f, z + 0.12f}, {{0.95f, 0.1f, 0.08f}, ModelTint::Beacon});
        b.box({0.04f, s.roof + 0.06f, z - 0.12f}, {0.52f, s.roof + 0.17f, z + 0.12f}, {{0.1f, 0.25f, 1.0f}, ModelTint::Beacon});
        // A dark band along each side.
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = side * (w + 0.005f), x1 = side * (w - 0.02f);
            b.box({std::min(x0, x1), s.sill + 0.28f, -half + 0.35f}, {std::max(x0, x1), s.sill + 0.4f, half - 0.4f},
                  {{0.08f, 0.12f, 0.35f}, ModelTint::Own});
        }
    }
}

std::shared_ptr<const ModelMesh> wheelMesh(float radius, float halfWidth, const char* name) {
    ModelBuilder b;
    b.cylinderX({0, 0, 0}, radius, halfWidth, 10, kTyre);
    b.cylinderX({0, 0, 0}, radius * 0.62f, halfWidth + 0.012f, 10, kHub);
    const float h = halfWidth + 0.02f, arm = radius * 0.55f, thick = radius * 0.09f;
    b.box({-h, -thick, -arm}, {h, thick, arm}, kHubCross);
    b.box({-h, -arm, -thick}, {h, arm, thick}, kHubCross);
    return std::make_shared<const ModelMesh>(b.finish(name));
}

// The wheel of a vehicle that only stands (mostly hidden in its arch): the tyre and the hub.
std::shared_ptr<const ModelMesh> standingWheelMesh(float radius, float halfWidth, const std::string& name) {
    ModelBuilder b;
    b.cylinderX({0, 0, 0}, radius, halfWidth, 7, kTyre);
    b.cylinderX({0, 0, 0}, radius * 0.62f, halfWidth + 0.012f, 5, kHub);
    return std::make_shared<const ModelMesh>(b.finish(name));
}

VehicleModelParts makeCar(VehicleModelKind kind, const CarShape& s) {
    const std::string name = vehicleModelName(kind);
    ModelBuilder b;
    lowerBody(b, s);
    cabin(b, s);
    lamps(b, s);
    extras(b, s);
    VehicleModelParts parts;
    parts.body = std::make_shared<const ModelMesh>(b.finish(name + ".body"));
    parts.wheel = wheelMesh(s.wheelRadius, s.wheelHalfWidth, (name + ".wheel").c_str());
    parts.standingWheel = standingWheelMesh(s.wheelRadius, s.wheelHalfWidth, name + ".standing_wheel");
    parts.wheelRadius = s.wheelRadius;
    parts.saddle = s.sill;
    parts.frameHalfWidth = s.width / 2;
    parts.roof = s.roof;
    const float axle = s.wheelbase / 2, x = s.track / 2;
    parts.wheels = {{-x, s.wheelRadius, axle}, {x, s.wheelRadius, axle}, {-x, s.wheelRadius, -axle}, {x, s.wheelRadius, -axle}};
    // The driver door: from the middle pillar to the windscreen's foot, sill to belt, hung from
    // its front edge on the left side.
    const float front = s.cabinFront - 0.05f;
    parts.doorHinge = {-s.width / 2, 0, front};
    ModelBuilder door;
    door.box({-0.012f, s.sill + 0.06f, s.pillar + 0.06f - front}, {0.03f, s.belt - 0.03f, 0}, kPaint);
    door.box({-0.02f, s.belt - 0.25f, s.pillar + 0.12f - front}, {-0.008f, s.belt - 0.21f, s.pillar + 0.3f - front}, kChrome);
    parts.door = std::make_shared<const ModelMesh>(door.finish(name + ".door"));
    return parts;
}

VehicleModelParts makeMotorbike() {
    constexpr float radius = 0.32f, axle = 0.75f;
    ModelBuilder b;
    // Tank and seat hump, side on; the frame below them.
    b.profile({{-0.78f, 0.72f}, {-0.5f, 0.62f}, {0.05f, 0.6f}, {0.5f, 0.72f}, {0.62f, 0.95f}, {0.3f, 1.02f}, {-0.05f, 0.92f},
               {-0.55f, 0.86f}, {-0.8f, 0.88f}},
              0.15f, {kPaint}, kPaint);
    b.box({-0.13f, 0.86f, -0.62f}, {0.13f, 0.93f, -0.08f}, kSeat);
    b.box({-0.14f, 0.3f, -0.3f}, {0.14f, 0.62f, 0.3f}, kBumper);  // the engine
    b.bar({0.12f, 0.35f, -0.2f}, {0.12f, 0.4f, -0.95f}, 0.04f, kChrome);  // the exhaust
    for (float side : {-1.0f, 1.0f}) b.bar({side * 0.09f, radius, axle}, {side * 0.09f, 1.02f, 0.56f}, 0.025f, kChrome);
    b.bar({-0.38f, 1.08f, 0.52f}, {0.38f, 1.08f, 0.52f}, 0.02f, kSeat);  // the bars
    b.bar({-0.09f, 1.02f, 0.56f}, {0.09f, 1.02f, 0.56f}, 0.025f, kChrome);
    b.box({-0.1f, 0.86f, 0.62f}, {0.1f, 1.0f, 0.72f}, kHeadLamp);
    b.box({-0.07f, 0.8f, -0.86f}, {0.07f, 0.88f, -0.8f}, kTailLamp);
    b.box({-0.14f, radius + 0.28f, axle - 0.25f}, {0.14f, radius + 0.32f, axle + 0.15f}, kPaint);     // front mudguard
    b.box({-0.14f, radius + 0.3f, -axle - 0.2f}, {0.14f, radius + 0.34f, -axle + 0.3f}, kPaint);      // rear mudguard
    VehicleModelParts parts;
    parts.body = std::make_shared<const ModelMesh>(b.finish("motorbike.body"));
    parts.wheel = wheelMesh(radius, 0.06f, "motorbike.wheel");
    parts.standingWheel = standingWheelMesh(radius, 0.06f, "motorbike.standing_wheel");
    parts.wheelRadius = radius;
    parts.saddle = 0.93f;
    parts.frameHalfWidth = 0.15f;
    parts.roof = 1.1f;
    parts.wheels = {{0, radius, axle}, {0, radius, -axle}};
    return parts;
}

struct VehicleModelLibrary {
    std::array<std::optional<VehicleModelParts>, 6> kinds;
};

}  // namespace

const char* vehicleModelName(VehicleModelKind kind) {
    switch (kind) {
        case VehicleModelKind::Hatchback: return "hatchback";
        case VehicleModelKind::Saloon: return "saloon";
        case VehicleModelKind::Van: return "van";
        case VehicleModelKind::Pickup: return "pickup";
        case VehicleModelKind::Police: return "police";
        case VehicleModelKind::Motorbike: return "motorbike";
    }
    return "saloon";
}

float VehicleModelParts::wheelbase() const { return wheels.size() < 2 ? 0 : wheels.front().z - wheels.back().z; }

namespace {

// A model's vertices turned and moved into place, in the colours a renderer would give them with
// the lamps off.
void addPlaced(StaticMesh& into, const ModelMesh& mesh, const Quat& turn, Vec3 at, Color paint) {
    std::vector<StaticVertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const ModelVertex& v : mesh.vertices) {
        const bool painted = static_cast<ModelTint>(v.tint) == ModelTint::Paint;
        const Vec3 colour = painted ? v.color * Vec3{paint.r, paint.g, paint.b} : v.color;
        vertices.push_back({turn * v.position + at, turn * v.normal, Color{colour.x, colour.y, colour.z, 1}});
    }
    into.addMesh(Surface::Plain, vertices, mesh.indices);
}

}  // namespace

void addStandingVehicle(StaticMesh& into, VehicleModelKind kind, Vec3 at, float yawDegrees, Color paint) {
    const VehicleModelParts& parts = vehicleModel(kind);
    const Quat turn = angleAxis(yawDegrees, axis::up);
    addPlaced(into, *parts.body, turn, at, paint);
    for (const Vec3& wheel : parts.wheels) addPlaced(into, *parts.standingWheel, turn, at + turn * wheel, paint);
}

const VehicleModelParts& vehicleModel(VehicleModelKind kind) {
    auto& slot = engineState<VehicleModelLibrary>().kinds[static_cast<size_t>(kind)];
    if (!slot) slot = kind == VehicleModelKind::Motorbike ? makeMotorbike() : makeCar(kind, kCars[static_cast<size_t>(kind)]);
    return *slot;
}

}  // namespace sky
