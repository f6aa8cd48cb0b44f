#pragma once
// The people of the city as one low-poly jointed mesh each, and the clips that move them.
//
// The skeleton (bone objects named as the humanoid bones): Hips, with Chest above it (Head on top,
// the arms at the shoulders: Left/Right UpperArm, LowerArm) and the legs below it (Left/Right
// UpperLeg, LowerLeg). At rest every bone has no rotation and the limbs hang straight down; a
// bone turned about x by a negative angle swings forward. Heights are those of a person
// `kHumanoidHeight` tall standing on the origin, scaled by the build's `scale`.
//
// The mesh is one draw: shirt, trousers and skin are the material's three colours (model_mesh.h:
// "_Color", "_Color2", "_Color3"); hair, shoes and the kind's extras (an officer's cap and badge, a
// gangster's dark glasses, a woman's longer hair) are the mesh's own.
//
// The clips (pose_clip.h): idle, walk, run, fall, strike, shoot and sit. Walk and run plant each
// foot for its stance and move the hips over it, so played at the character's speed over their
// stride the planted foot stays where it is.
#include <array>
#include <memory>
#include <string>

#include "engine/animation/pose_clip.h"
#include "engine/math/math.h"
#include "engine/render/model_mesh.h"

namespace sky {

enum class HumanoidKind { Man, Woman, Officer, Gangster, Hero };

inline constexpr float kHumanoidHeight = 1.82f;
inline constexpr int kHumanoidBones = 11;

/// The bones in the mesh's order (the vertices' bone index).
extern const std::array<const char*, kHumanoidBones> kHumanoidBoneNames;

/// A bone's place in its parent's space at rest, and its parent's index (-1: the character's root).
struct HumanoidBone {
    const char* name;
    int parent;
    Vec3 rest;
};
const std::array<HumanoidBone, kHumanoidBones>& humanoidSkeleton();

/// The mesh of a kind, made once per engine and shared.
std::shared_ptr<const ModelMesh> humanoidMesh(HumanoidKind kind);

struct HumanoidClips {
    std::shared_ptr<const PoseClip> idle, walk, run, fall, strike, shoot, sit;
    float walkLength = 1, runLength = 0.66f;  // seconds of one pass at speed 1
    /// Metres per second each moves at speed 1 (stride over length).
    float walkSpeed() const;
    float runSpeed() const;
};
/// The clips, made once per engine and shared.
const HumanoidClips& humanoidClips();

/// Metres from the hip joint to the sole at rest.
float humanoidLegLength();

}  // namespace sky
