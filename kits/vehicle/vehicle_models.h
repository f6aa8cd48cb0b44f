#pragma once
// The vehicle models: low-poly cars and a motorbike made from a few numbers each (length, width,
// wheelbase, the heights of sill, belt line, bonnet and roof, where the cabin starts and ends).
// A car's body is one mesh: its side profile with wheel arches, pushed out to its width, the
// cabin on top (glass sides, windscreen and rear window, painted roof and pillars), bumpers,
// head lamps and tail lamps; a van's cargo box, a pickup's bed and a police car's roof beacons
// are part of theirs. The body is painted by its renderer's material colour; the lamps glow by its
// lamp glow (model_mesh.h). Wheels are a mesh of their own (tyre, hub and a cross on the hub, so
// that their turning shows), and a car's driver door is a separate panel that swings.
//
// Model space: y up from the ground under the wheels at rest, z forward, the car centred on x
// and z. Each kind's meshes are made once per engine and shared by every vehicle of that kind.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/model_mesh.h"
#include "engine/render/static_mesh.h"

namespace sky {

enum class VehicleModelKind { Hatchback, Saloon, Van, Pickup, Police, Motorbike };

/// The model names of scene files ("hatchback", "saloon", "van", "pickup", "police", "motorbike").
const char* vehicleModelName(VehicleModelKind kind);

struct VehicleModelParts {
    std::shared_ptr<const ModelMesh> body;
    std::shared_ptr<const ModelMesh> wheel;  // centred on its axle, which runs along x
    std::shared_ptr<const ModelMesh> door;   // empty for the motorbike; hangs back from its hinge
    /// A cheaper wheel (fewer faces, no cross on the hub) for vehicles that only stand.
    std::shared_ptr<const ModelMesh> standingWheel;
    /// Wheel centres at rest, front left, front right, rear left, rear right (a motorbike: front, rear).
    std::vector<Vec3> wheels;
    float wheelRadius = 0.3f;
    /// The top of a motorbike's saddle and the half width of the frame under it (a car: its sill
    /// and its half width).
    float saddle = 0, frameHalfWidth = 0;
    /// The roof's height (a motorbike: the top of its bars).
    float roof = 0;
    /// The driver door's front hinge, on the left (-x) side.
    Vec3 doorHinge{0, 0, 0};
    /// Metres from the front axle to the rear one.
    float wheelbase() const;
};

/// The meshes and layout of `kind`, made on first use and kept for the engine's life.
const VehicleModelParts& vehicleModel(VehicleModelKind kind);

/// Adds a vehicle of `kind` standing still (its standing wheels straight, the body without the
/// driver door's panel, which lies on its side; lamps dark), painted
/// `paint`, to static geometry: its model space put at `at` (on the ground), turned `yawDegrees`
/// about y from facing +z. For the many cars that only stand, merged with what is round them.
void addStandingVehicle(StaticMesh& into, VehicleModelKind kind, Vec3 at, float yawDegrees, Color paint);

}  // namespace sky
