/*
 * Builds the jointed body mesh for each kind of person and the keyed pose clips that move it, in
 * metres and degrees. The skeleton table, the mesh parts and the clips refer to a bone by the same
 * index, which the clips turn into the bone's name. Walk and run are computed from stride, stance
 * and leg length, while the other clips are keyed by hand. Meshes and clips are made on first
 * request and kept in one engine-wide state, so later requests share them.
 */
#include "kits/character/humanoid.h"

#include <cmath>
#include <optional>

#include "engine/core/engine_state.h"
#include "engine/render/model_builder.h"

namespace sky {
namespace {

using Look = ModelBuilder::Look;

constexpr float kPi = 3.14159265358979f;
// Degrees per radian: keyed rotations are in degrees, while the std trigonometry works in radians.
constexpr float kDeg = 180 / kPi;
constexpr float kHipsHeight = 0.95f;
// Together 0.93 m, which is the hips' 0.95 less the 0.02 that the leg joints sit below them, so
// straight legs put the soles at height 0. Changing one of these lengths alone lifts or sinks the
// feet.
constexpr float kThigh = 0.44f, kShinToSole = 0.49f;

// The values index kSkeleton and are also the bone numbers stored in the mesh, so this order, the
// table's and that of kHumanoidBoneNames must stay the same.
enum Bone { Hips, Chest, Head, LeftUpperArm, LeftLowerArm, RightUpperArm, RightLowerArm, LeftUpperLeg, LeftLowerLeg,
            RightUpperLeg, RightLowerLeg };

// Each parent stands before its children, because PersonModel::build looks a parent up among the
// bones it has already made. Offsets are from the parent's joint and add up along the chain: the
// head's joint rests at 0.95 + 0.1 + 0.47 = 1.52 m. Left is -x and right is +x.
const std::array<HumanoidBone, kHumanoidBones> kSkeleton{{
    {"Hips", -1, {0, kHipsHeight, 0}},
    {"Chest", Hips, {0, 0.1f, 0}},
    {"Head", Chest, {0, 0.47f, 0}},
    {"LeftUpperArm", Chest, {-0.235f, 0.42f, 0}},
    {"LeftLowerArm", LeftUpperArm, {0, -0.29f, 0}},
    {"RightUpperArm", Chest, {0.235f, 0.42f, 0}},
    {"RightLowerArm", RightUpperArm, {0, -0.29f, 0}},
    {"LeftUpperLeg", Hips, {-0.1f, -0.02f, 0}},
    {"LeftLowerLeg", LeftUpperLeg, {0, -kThigh, 0}},
    {"RightUpperLeg", Hips, {0.1f, -0.02f, 0}},
    {"RightLowerLeg", RightUpperLeg, {0, -kThigh, 0}},
}};

// Shirt, trousers and skin take the three colours that PersonModel::build sets on the material, so
// people dressed differently can share one mesh. The Own looks further down keep the colour given
// here.
const Look kShirt{{1, 1, 1}, ModelTint::Paint};
const Look kTrousers{{1, 1, 1}, ModelTint::Second};
const Look kSkin{{1, 1, 1}, ModelTint::Third};
const Look kShoes{{0.09f, 0.08f, 0.08f}, ModelTint::Own};
const Look kBelt{{0.18f, 0.12f, 0.08f}, ModelTint::Own};
const Look kEyes{{0.05f, 0.05f, 0.06f}, ModelTint::Own};
// The hero's colours besides his suit: the gold of his emblem and belt, the red of his boots
// (his cape's), the dark blue of his mask.
const Look kGold{{0.95f, 0.75f, 0.1f}, ModelTint::Own};
const Look kBoots{{0.75f, 0.08f, 0.1f}, ModelTint::Own};
const Look kMask{{0.08f, 0.12f, 0.38f}, ModelTint::Own};
const Look kEyeWhites{{0.92f, 0.93f, 0.95f}, ModelTint::Own};

// Shapes go to the bone last set in b.bone and are measured from that bone's joint, so b.bone must
// be set before the shapes of each body part.
ModelMesh buildMesh(HumanoidKind kind) {
    ModelBuilder b;
    const bool woman = kind == HumanoidKind::Woman;
    const bool hero = kind == HumanoidKind::Hero;
    const bool sleeves = kind == HumanoidKind::Officer || kind == HumanoidKind::Gangster || kind == HumanoidKind::Hero;
    const Look hair{woman ? Vec3{0.35f, 0.2f, 0.1f} : Vec3{0.12f, 0.09f, 0.07f}, ModelTint::Own};
    const float shoulders = woman ? 0.19f : 0.215f;

    b.bone = Hips;
    b.taper(-0.1f, 0.12f, {woman ? 0.175f : 0.165f, 0.1f}, {0.17f, 0.105f}, kTrousers);
    // The belt covers the top 4 cm of the trousers and is slightly wider and deeper, so the two
    // surfaces do not coincide.
    b.taper(0.08f, 0.12f, {0.172f, 0.108f}, {0.172f, 0.108f}, hero ? kGold : kBelt);

    b.bone = Chest;
    b.taper(0, 0.44f, {woman ? 0.145f : 0.16f, 0.1f}, {shoulders, 0.115f}, kShirt);
    if (kind == HumanoidKind::Officer) b.box({0.07f, 0.3f, 0.112f}, {0.12f, 0.35f, 0.125f}, {{0.9f, 0.75f, 0.2f}, ModelTint::Own});
    if (kind == HumanoidKind::Gangster) b.box({-0.03f, 0.18f, 0.112f}, {0.03f, 0.44f, 0.122f}, {{0.75f, 0.1f, 0.12f}, ModelTint::Own});
    if (hero) {
        // The emblem: a gold diamond's worth of boxes on the chest.
        b.box({-0.075f, 0.24f, 0.11f}, {0.075f, 0.3f, 0.124f}, kGold);
        b.box({-0.04f, 0.2f, 0.11f}, {0.04f, 0.34f, 0.124f}, kGold);
    }

    b.bone = Head;
    // The neck starts 5 cm under the head's joint, at 0.42 in the chest's space, and so sinks 2 cm
    // into the shirt, which ends at 0.44. No gap opens there when the head turns a little.
    b.taper(-0.05f, 0.04f, {0.05f, 0.05f}, {0.05f, 0.05f}, kSkin);
    b.taper(0.03f, 0.27f, {0.09f, 0.1f}, {0.1f, 0.11f}, kSkin);
    b.box({-0.015f, 0.11f, 0.1f}, {0.015f, 0.16f, 0.13f}, kSkin);
    if (kind == HumanoidKind::Gangster) {
        b.box({-0.085f, 0.15f, 0.1f}, {0.085f, 0.185f, 0.118f}, kEyes);
    } else if (hero) {
        // A band round the eyes, the eyes showing white through it.
        b.box({-0.104f, 0.145f, -0.02f}, {0.104f, 0.195f, 0.108f}, kMask);
        for (float side : {-1.0f, 1.0f}) b.box({side * 0.06f, 0.16f, 0.1f}, {side * 0.03f, 0.18f, 0.114f}, kEyeWhites);
    } else {
        for (float side : {-1.0f, 1.0f}) b.box({side * 0.06f, 0.16f, 0.1f}, {side * 0.03f, 0.18f, 0.112f}, kEyes);
    }
    // The cap replaces the hair, so an officer has no hair shapes at all; its second box is the
    // peak, reaching forward along +z.
    if (kind == HumanoidKind::Officer) {
        const Look cap{{0.08f, 0.1f, 0.25f}, ModelTint::Own};
        b.box({-0.108f, 0.24f, -0.118f}, {0.108f, 0.31f, 0.118f}, cap);
        b.box({-0.1f, 0.24f, 0.118f}, {0.1f, 0.255f, 0.2f}, {{0.05f, 0.05f, 0.06f}, ModelTint::Own});
    } else {
        b.taper(0.21f, 0.3f, {0.106f, 0.116f}, {0.096f, 0.106f}, hair);
        b.box({-0.104f, woman ? -0.02f : 0.12f, -0.125f}, {0.104f, 0.24f, -0.07f}, hair);
    }

    // Both sides use the same shapes, since each limb is centred on its own joint and the skeleton
    // places it left or right. Neighbouring parts overlap at elbow and knee, where the lower part
    // starts 1 cm above its joint, to keep a bent limb closed.
    for (int side = 0; side < 2; ++side) {
        b.bone = side == 0 ? LeftUpperArm : RightUpperArm;
        b.taper(-0.29f, 0.03f, {0.048f, 0.05f}, {0.06f, 0.062f}, kShirt);
        b.bone = side == 0 ? LeftLowerArm : RightLowerArm;
        b.taper(-0.2f, 0.01f, {0.04f, 0.042f}, {0.047f, 0.05f}, sleeves ? kShirt : kSkin);
        b.taper(-0.28f, -0.19f, {0.032f, 0.045f}, {0.038f, 0.05f}, kSkin);
        b.bone = side == 0 ? LeftUpperLeg : RightUpperLeg;
        b.taper(-kThigh, 0.03f, {0.065f, 0.07f}, {0.085f, 0.09f}, kTrousers);
        b.bone = side == 0 ? LeftLowerLeg : RightLowerLeg;
        b.taper(-0.42f, 0.01f, {0.05f, 0.055f}, {0.062f, 0.067f}, kTrousers);
        // The shoe's underside is exactly kShinToSole below the knee, which the gait relies on to
        // keep soles on the ground. The longer end, 0.15 against 0.07, is the toes, so the person
        // faces +z.
        b.box({-0.055f, -kShinToSole, -0.07f}, {0.055f, -0.41f, 0.15f}, hero ? kBoots : kShoes);
        if (hero) b.taper(-0.42f, -0.24f, {0.058f, 0.063f}, {0.066f, 0.071f}, kBoots);  // the boots' shafts
    }
    // The kind's number makes the mesh name distinct for each kind, such as humanoid.2 for the
    // officer.
    ModelMesh m = b.finish(std::string("humanoid.") + std::to_string(static_cast<int>(kind)));
    // The box round a person standing or walking (the vertices are in their bones' spaces).
    m.boundsMin = {-0.5f, 0, -0.5f};
    m.boundsMax = {0.5f, 1.9f, 0.5f};
    return m;
}

// ---- clips --------------------------------------------------------------------------------------

struct Keyed {
    PoseClip clip;
    // Finds the bone's track or appends an empty one. A later call may append and move the tracks,
    // so the reference is for immediate use, as in key().
    PoseTrack& track(int bone) {
        for (PoseTrack& t : clip.tracks)
            if (t.bone == kSkeleton[static_cast<size_t>(bone)].name) return t;
        clip.tracks.push_back({kSkeleton[static_cast<size_t>(bone)].name, {}});
        return clip.tracks.back();
    }
    // Keys are appended in call order and not sorted, so callers add each bone's keys with rising
    // time. Times are fractions of one pass of the clip, not seconds. Only the hips are given
    // positions here.
    void key(int bone, float time, Vec3 rotation, std::optional<Vec3> position = std::nullopt) {
        track(bone).keys.push_back({time, rotation, position});
    }
    // Moves the clip out, so a Keyed is finished after this call.
    std::shared_ptr<const PoseClip> done() { return std::make_shared<const PoseClip>(std::move(clip)); }
};

// Forward swing of a limb by `degrees` (a negative turn about x).
Vec3 forward(float degrees, float out = 0) { return {-degrees, 0, out}; }

// A gait: each foot is planted for `stance` of the cycle and moves back under the hips by the
// stride's share meanwhile; the straight stance leg sets the hips' height, so the sole stays on
// the ground and still. In the swing the knee bends by up to `knee` degrees.
std::shared_ptr<const PoseClip> gait(const char* name, float stride, float stance, float knee, float arms, float elbows,
                                     float lean) {
    Keyed k;
    k.clip.name = name;
    k.clip.stride = stride;
    const float leg = humanoidLegLength();
    // Must not exceed the leg length of 0.93 m, or the asin that gives the hips' drop below
    // becomes NaN. The walk has 1.3 * 0.5 / 2 = 0.325 m and the run 2.3 * 0.4 / 2 = 0.46 m.
    const float reach = stride * stance / 2;  // the foot's farthest, ahead of and behind the hips
    constexpr int kKeys = 24;
    for (int i = 0; i <= kKeys; ++i) {
        const float t = static_cast<float>(i) / kKeys;
        // A marker for no planted foot: a real drop is 0 or negative, so a value this large
        // survives only when neither side is in stance.
        float drop = 1e9f;
        float thigh[2], shin[2];
        for (int side = 0; side < 2; ++side) {
            // The right leg runs half a cycle after the left, wrapped back into 0 to 1.
            float p = t + (side == 0 ? 0.0f : 0.5f);
            p -= std::floor(p);
            float along;
            if (p < stance) {
                along = reach - stride * p;  // planted: the hips pass over it
                shin[side] = 0;
                // A straight leg leaning away from upright reaches less far down, so the hips sink
                // by the difference. At the walk's reach of 0.325 m the leg leans about 20 degrees
                // and the drop is about 0.06 m. With both feet planted the lower value wins.
                drop = std::min(drop, leg * (std::cos(std::asin(along / leg)) - 1));
            } else {
                const float q = (p - stance) / (1 - stance);
                // Carries the foot from -reach to +reach with a soft start and end, meeting the
                // stance at both ends so that the leg does not jump.
                along = -reach + 2 * reach * (0.5f - 0.5f * std::cos(kPi * q));
                shin[side] = knee * std::sin(kPi * q);
            }
            thigh[side] = std::asin(std::clamp(along / leg, -1.0f, 1.0f)) * kDeg;
        }
        // Happens when stance is below half a cycle: the run's 0.4 leaves both feet up for t from
        // 0.4 to 0.5 and from 0.9 to 1, which is keys 10, 11, 22 and 23.
        if (drop > 1e8f) drop = 0.05f;  // both feet off the ground: the hips rise
        k.key(Hips, t, {0, 0, 0}, Vec3{0, kHipsHeight + drop, 0});
        // The lean goes on the chest, not the hips, because the legs hang from the hips and would
        // tilt off their planted feet.
        k.key(Chest, t, {lean, 0, 0});
        // A quarter of the knee's bend is added to the thigh to lift the swinging leg. The bend is
        // 0 in stance, so the planted foot's angle stays exact.
        k.key(LeftUpperLeg, t, forward(thigh[0] + shin[0] * 0.25f));
        k.key(RightUpperLeg, t, forward(thigh[1] + shin[1] * 0.25f));
        k.key(LeftLowerLeg, t, forward(-shin[0]));
        k.key(RightLowerLeg, t, forward(-shin[1]));
        // The arms swing against the legs of their side.
        k.key(LeftUpperArm, t, forward(-thigh[0] * arms, -4));
        // The second argument tips a hanging arm sideways, towards +x when positive, so outwards
        // is positive on the right and negative on the left.
        k.key(RightUpperArm, t, forward(-thigh[1] * arms, 4));
        k.key(LeftLowerArm, t, forward(elbows));
        k.key(RightLowerArm, t, forward(elbows));
    }
    // The clip's last key (t = 1) is its first again.
    for (PoseTrack& track : k.clip.tracks) track.keys.pop_back();
    return k.done();
}

std::shared_ptr<const PoseClip> idle() {
    Keyed k;
    k.clip.name = "Idle";
    // Two keys are enough for a breath: the loop leads from 0.5 back to the pose at 0.
    for (float t : {0.0f, 0.5f}) {
        const float breath = t == 0 ? 0.0f : 1.5f;
        k.key(Hips, t, {0, 0, 0}, Vec3{0, kHipsHeight, 0});
        k.key(Chest, t, {breath, 0, 0});
        // The head tilts back by as much as the chest leans, so it stays level while it turns
        // slowly from side to side.
        k.key(Head, t, {-breath, t == 0 ? -4.0f : 4.0f, 0});
        k.key(LeftUpperArm, t, forward(2 + breath, -5));
        k.key(RightUpperArm, t, forward(2 + breath, 5));
        k.key(LeftLowerArm, t, forward(8));
        k.key(RightLowerArm, t, forward(8));
        for (int leg : {LeftUpperLeg, RightUpperLeg, LeftLowerLeg, RightLowerLeg}) k.key(leg, t, {0, 0, 0});
    }
    return k.done();
}

std::shared_ptr<const PoseClip> fall() {
    Keyed k;
    k.clip.name = "Fall";
    k.clip.loop = false;
    // Knees give, then the body tips over backwards and lies on its back.
    k.key(Hips, 0, {0, 0, 0}, Vec3{0, kHipsHeight, 0});
    // Turns about x add up along the chain: hips -25, thigh -45 and shin +70 make 0, so the shins
    // are upright and the soles stay within about 4 cm of the ground.
    k.key(Hips, 0.35f, {-25, 0, 0}, Vec3{0, 0.7f, -0.1f});
    k.key(Hips, 0.8f, {-85, 0, 0}, Vec3{0, 0.2f, -0.45f});
    // At -90 the back faces down, and 0.13 is a little more than the hips' half depth of about
    // 0.1, so they come to rest just above the ground.
    k.key(Hips, 1, {-90, 0, 0}, Vec3{0, 0.13f, -0.5f});
    for (int leg : {LeftUpperLeg, RightUpperLeg}) {
        k.key(leg, 0, {0, 0, 0});
        k.key(leg, 0.35f, forward(45));
        k.key(leg, 1, forward(12));
    }
    for (int shin : {LeftLowerLeg, RightLowerLeg}) {
        k.key(shin, 0, {0, 0, 0});
        k.key(shin, 0.35f, forward(-70));
        k.key(shin, 1, forward(-20));
    }
    for (int side : {0, 1}) {
        const float out = side == 0 ? -1.0f : 1.0f;
        k.key(side == 0 ? LeftUpperArm : RightUpperArm, 0, {0, 0, 0});
        k.key(side == 0 ? LeftUpperArm : RightUpperArm, 1, forward(60, out * 70));
        k.key(side == 0 ? LeftLowerArm : RightLowerArm, 0, {0, 0, 0});
        k.key(side == 0 ? LeftLowerArm : RightLowerArm, 1, forward(20));
    }
    k.key(Chest, 0, {0, 0, 0});
    k.key(Chest, 1, {-5, 0, 0});
    return k.done();
}

// Standing feet apart, ready: the legs and hips of strike and shoot.
void stand(Keyed& k, float t) {
    // The hips are 2 cm lower because spread legs reach less far down: 0.44 * cos 14 + 0.49 * cos
    // 6 is about 0.91 m, the height of the leg joints here. Changing the leg angles means
    // adjusting this height.
    k.key(Hips, t, {0, 0, 0}, Vec3{0, kHipsHeight - 0.02f, 0});
    k.key(LeftUpperLeg, t, forward(14, -3));
    k.key(RightUpperLeg, t, forward(-10, 3));
    k.key(LeftLowerLeg, t, forward(-8));
    k.key(RightLowerLeg, t, forward(-4));
}

std::shared_ptr<const PoseClip> strike() {
    Keyed k;
    k.clip.name = "Strike";
    k.clip.loop = false;
    // A right punch: wound up, thrust straight ahead, drawn back; the left fist guards the face.
    const struct { float t, twist, upper, lower; } keys[] = {{0, 15, 20, 100}, {0.35f, -25, 90, 0}, {0.55f, -25, 90, 0}, {1, 5, 30, 90}};
    for (const auto& key : keys) {
        stand(k, key.t);
        k.key(Chest, key.t, {6, key.twist, 0});
        k.key(RightUpperArm, key.t, forward(key.upper, 8));
        k.key(RightLowerArm, key.t, forward(key.lower));
        k.key(LeftUpperArm, key.t, forward(45, -10));
        k.key(LeftLowerArm, key.t, forward(110));
    }
    return k.done();
}

std::shared_ptr<const PoseClip> shoot() {
    Keyed k;
    k.clip.name = "Shoot";
    // Both arms up and ahead, the right one aiming, a kick at each shot.
    const struct { float t, kick; } keys[] = {{0, 0}, {0.08f, 12}, {0.3f, 0}};
    for (const auto& key : keys) {
        stand(k, key.t);
        k.key(Chest, key.t, {2, -12, 0});
        k.key(RightUpperArm, key.t, forward(88 + key.kick, 4));
        k.key(RightLowerArm, key.t, forward(key.kick * 0.5f));
        k.key(LeftUpperArm, key.t, forward(80 + key.kick, 30));
        k.key(LeftLowerArm, key.t, forward(25));
        k.key(Head, key.t, {-3, -8, 0});
    }
    return k.done();
}

std::shared_ptr<const PoseClip> sit() {
    Keyed k;
    k.clip.name = "Sit";
    // On a seat 0.5 m up: thighs level ahead, shins down, hands on the knees.
    for (float t : {0.0f, 0.5f}) {
        const float breath = t == 0 ? 0.0f : 1.2f;
        // The leg joints are at 0.5 m, level with the seat, and the thigh's 90 and shin's -90
        // cancel to an upright shin, leaving the soles 0.5 - 0.49 = 0.01 m above the floor.
        k.key(Hips, t, {0, 0, 0}, Vec3{0, 0.52f, -0.05f});
        k.key(Chest, t, {4 + breath, 0, 0});
        for (int leg : {LeftUpperLeg, RightUpperLeg}) k.key(leg, t, forward(90));
        for (int shin : {LeftLowerLeg, RightLowerLeg}) k.key(shin, t, forward(-90));
        k.key(LeftUpperArm, t, forward(30 + breath, -4));
        k.key(RightUpperArm, t, forward(30 + breath, 4));
        k.key(LeftLowerArm, t, forward(45));
        k.key(RightLowerArm, t, forward(45));
    }
    return k.done();
}

// One slot for each HumanoidKind, indexed by its value, so a new kind needs a larger array. Slots
// stay empty until first asked for.
struct HumanoidLibrary {
    std::array<std::shared_ptr<const ModelMesh>, 5> meshes;
    std::optional<HumanoidClips> clips;
};

}  // namespace

// Must list the same names in the same order as kSkeleton.
const std::array<const char*, kHumanoidBones> kHumanoidBoneNames = {
    "Hips", "Chest", "Head", "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm",
    "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};

const std::array<HumanoidBone, kHumanoidBones>& humanoidSkeleton() { return kSkeleton; }

float humanoidLegLength() { return kThigh + kShinToSole; }

std::shared_ptr<const ModelMesh> humanoidMesh(HumanoidKind kind) {
    auto& slot = engineState<HumanoidLibrary>().meshes[static_cast<size_t>(kind)];
    if (!slot) slot = std::make_shared<const ModelMesh>(buildMesh(kind));
    return slot;
}

float HumanoidClips::walkSpeed() const { return walk->stride / walkLength; }
// With the values given here the run covers 2.3 / 0.66, about 3.5 m/s, and the walk 1.3 m/s.
float HumanoidClips::runSpeed() const { return run->stride / runLength; }

const HumanoidClips& humanoidClips() {
    auto& clips = engineState<HumanoidLibrary>().clips;
    if (!clips) {
        // Filled as a local and moved in at the end, so the stored clips are either absent or
        // complete.
        HumanoidClips c;
        c.idle = idle();
        c.walk = gait("Walk", 1.3f, 0.5f, 45, 0.6f, 15, 2);
        c.run = gait("Run", 2.3f, 0.4f, 95, 0.9f, 80, 10);
        c.fall = fall();
        c.strike = strike();
        c.shoot = shoot();
        c.sit = sit();
        clips = std::move(c);
    }
    return *clips;
}

}  // namespace sky
