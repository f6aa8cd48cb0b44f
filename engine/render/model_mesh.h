#pragma once
// A model: a low-poly triangle mesh made by code (vehicles, people), shared by every renderer that
// shows that kind of thing; each renderer brings its own colours through its material.
//
// Every vertex has its own colour and a tint that says what becomes of it:
//   - Own: the vertex colour as it is (tyres, glass, chrome);
//   - Paint, Second, Third: the vertex colour times the material's "_Color", "_Color2" or
//     "_Color3" (a car's paint; a person's shirt, trousers and skin), so one mesh shows any colour;
//     the material's emission (with "_EMISSION") lights the Paint vertices only (a hero's suit);
//   - HeadLamp, TailLamp, Beacon: the vertex colour, glowing by the red, green or blue part of the
//     material's "_LampGlow" (head lamps on, tail lamps dim or bright when braking, a roof beacon).
// A model may be jointed: each vertex then belongs to one bone (the renderer's `bones`, by index)
// and is given in that bone's space, so posing the bones poses the mesh in one draw.
//
// Triangles wind like the built-in shapes: (b - a) x (c - a) points out of the model.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace sky {

enum class ModelTint : std::uint8_t { Own, Paint, Second, Third, HeadLamp, TailLamp, Beacon };

struct ModelVertex {
    Vec3 position;  // metres, in the renderer's object space (or its bone's)
    Vec3 normal;    // unit length
    Vec3 color;     // 0..1
    float tint = 0;  // a ModelTint
    float bone = 0;  // index into the renderer's bones; 0 for an unjointed model
};

struct ModelMesh {
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    /// A box round the model as it stands (posed people included), in the renderer's object space.
    Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};

    std::size_t triangleCount() const { return indices.size() / 3; }
};

/// Material colour properties that models read, beside "_Color".
inline constexpr const char* kSecondColorProperty = "_Color2";
inline constexpr const char* kThirdColorProperty = "_Color3";
inline constexpr const char* kLampGlowProperty = "_LampGlow";

}  // namespace sky
