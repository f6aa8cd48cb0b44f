/*
 * Gives an object a humanoid body and animates it from how the object actually moves. Building
 * creates or reuses the bone objects, a mesh renderer and an animator, and ties them together
 * through the shared skeleton order and bone names. Each frame the ground speed is measured from
 * the change in position and passed to the animator, whose conditions choose idle, walk or run and
 * whose paces match the steps to the ground covered.
 */
#include "kits/character/person_model.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"

namespace sky {
namespace {

// Metres per second where the walk turns into a run, and back.
constexpr float kRunFrom = 2.4f, kWalkBelow = 2.1f;
// Each pair leaves a gap so that a speed near a threshold does not flip the state back and forth:
// at 2.2 m/s a walker keeps walking and a runner keeps running, and at 0.1 m/s both standing and
// walking persist.
constexpr float kMovingFrom = 0.15f, kStillBelow = 0.08f;

AnimatorCondition when(const char* parameter, ConditionMode mode, double value = 0) { return {parameter, mode, value}; }

// Writes the whole state machine, replacing the parameters, states and transitions the animator
// had. onFrame feeds Speed, the two paces and Sitting; Attack and isDead are not written in this
// class, so they change only when something else sets them on the animator.
void setUp(Animator& a, const HumanoidClips& clips, bool shoots) {
    a.parameters = {{"Speed", AnimatorParameterType::Float, 0},       {"WalkPace", AnimatorParameterType::Float, 1},
                    {"RunPace", AnimatorParameterType::Float, 1},     {"InputMagnitude", AnimatorParameterType::Float, 0},
                    {"Attack", AnimatorParameterType::Trigger, 0},    {"isDead", AnimatorParameterType::Bool, 0},
                    {"Sitting", AnimatorParameterType::Bool, 0}};
    auto state = [](const char* name, float length, bool loop, std::shared_ptr<const PoseClip> clip, const char* pace = "") {
        AnimatorState s;
        s.name = name;
        s.length = length;
        s.loop = loop;
        s.clip = std::move(clip);
        s.speedParameter = pace;
        return s;
    };
    a.states = {state("Idle", 3, true, clips.idle),
                state("Walk", clips.walkLength, true, clips.walk, "WalkPace"),
                state("Run", clips.runLength, true, clips.run, "RunPace"),
                state("Fall", 0.9f, false, clips.fall),
                state("Strike", 0.6f, false, clips.strike),
                state("Shoot", 0.9f, false, clips.shoot),
                state("Sit", 2, true, clips.sit)};
    a.defaultState = "Idle";
    // Only one of the two attack states gets transitions, so shoots takes effect when the model is
    // built, not when the field changes later.
    const char* attack = shoots ? "Shoot" : "Strike";
    using M = ConditionMode;
    // Attacks start from Idle, Walk or Run only, so someone sitting or fallen has no way into one.
    // Sitting also requires isDead to be false, or a dead person on a seat would match both Fall
    // and Sit. At 3 m/s both of Idle's speed conditions hold, and Run is listed ahead of Walk.
    a.transitions = {
        {"any", "Fall", {when("isDead", M::True)}, {}},
        {"Fall", "Idle", {when("isDead", M::False)}, {}},  // back on his feet (a respawn)
        {"any", "Sit", {when("Sitting", M::True), when("isDead", M::False)}, {}},
        {"Sit", "Idle", {when("Sitting", M::False)}, {}},
        {"Idle", attack, {when("Attack", M::True)}, {}},
        {"Walk", attack, {when("Attack", M::True)}, {}},
        {"Run", attack, {when("Attack", M::True)}, {}},
        {attack, "Idle", {}, 1.0f},
        {"Idle", "Run", {when("Speed", M::Greater, kRunFrom)}, {}},
        {"Idle", "Walk", {when("Speed", M::Greater, kMovingFrom)}, {}},
        {"Walk", "Run", {when("Speed", M::Greater, kRunFrom)}, {}},
        {"Walk", "Idle", {when("Speed", M::Less, kStillBelow)}, {}},
        {"Run", "Walk", {when("Speed", M::Less, kWalkBelow)}, {}},
    };
}

}  // namespace

void PersonModel::onStart() {
    // Skips the work when the model was already built for this kind, and builds again if the kind
    // has changed since.
    if (!built_ || kind != builtKind_) build();
}

void PersonModel::build() {
    bones_.clear();
    built_ = true;
    builtKind_ = kind;
    Scene& scene = object().scene();
    const auto& skeleton = humanoidSkeleton();
    std::vector<SceneObject*> made;
    for (const HumanoidBone& b : skeleton) {
        // Works because the skeleton lists parents first; an index of -1 hangs the bone on this
        // object itself.
        SceneObject* parent = b.parent < 0 ? &object() : made[static_cast<size_t>(b.parent)];
        // A bone the scene put there already (to hang its own things from) is taken as it is.
        SceneObject* o = nullptr;
        for (SceneObject* child : parent->children())
            if (child->name() == b.name) o = child;
        if (o == nullptr) o = &scene.create(b.name, parent);
        // Reused bones are put into the rest pose too, whatever place the scene gave them.
        o->setLocalPosition(b.rest);
        o->setLocalRotation(Quat{1, 0, 0, 0});
        made.push_back(o);
        bones_.emplace_back(*o);
    }

    MeshRenderer* r = renderer_.tryGet();
    // Looks for a renderer already on the object before adding one, so building again does not
    // pile up components. The animator is handled the same way below.
    if (r == nullptr) r = object().get<MeshRenderer>();
    if (r == nullptr) r = &object().add<MeshRenderer>();
    renderer_ = *r;
    r->model = humanoidMesh(kind);
    // Same order as the skeleton, which is what the bone numbers in the mesh's vertices refer to.
    r->bones = bones_;
    r->material.setColor(shirt);
    r->material.setColor(kSecondColorProperty, trousers);
    r->material.setColor(kThirdColorProperty, skin);

    Animator* a = object().get<Animator>();
    if (a == nullptr) a = &object().add<Animator>();
    animator_ = *a;
    setUp(*a, humanoidClips(), shoots);
    // Emptied first so that building again does not leave each bone listed twice. The names are
    // those the clips' tracks carry.
    a->bones.clear();
    for (size_t i = 0; i < made.size(); ++i) a->bones.push_back({skeleton[i].name, Ref<SceneObject>(*made[i])});
    a->rebuild();
    a->setPoseOnDemand(!posedEveryFrame_);  // unless read, the bones move nothing but the picture
    // Makes the next frame only record the position, so a move made before or during the build is
    // not taken for speed.
    tracked_ = false;
}

void PersonModel::poseEveryFrame() {
    // Remembered as well as applied, so the choice holds when this is called before the animator
    // exists; build() reads it.
    posedEveryFrame_ = true;
    if (Animator* a = animator_.tryGet()) a->setPoseOnDemand(false);
}

SceneObject* PersonModel::bone(const std::string& name) const {
    // Whoever reads a bone sees it posed every frame from now on.
    if (Animator* a = animator_.tryGet()) a->setPoseOnDemand(false);
    const auto& skeleton = humanoidSkeleton();
    // Runs over bones_, which is empty until the model is built, so an early call returns null, as
    // does an unknown name.
    for (size_t i = 0; i < bones_.size(); ++i)
        if (name == skeleton[i].name) return bones_[i].tryGet();
    return nullptr;
}

MeshRenderer* PersonModel::renderer() const { return renderer_.tryGet(); }

void PersonModel::onFrame() {
    const float dt = Time::delta();
    const Vec3 at = object().position();
    // Only x and z count, so falling or rising does not start a walk. Moving 0.04 m in 0.02 s
    // gives 2 m/s. When no game time passes the last speed is kept, which avoids dividing by 0.
    if (tracked_ && dt > 0) speed_ = std::hypot(at.x - last_.x, at.z - last_.z) / dt;
    tracked_ = true;
    last_ = at;
    Animator* a = animator_.tryGet();
    if (a == nullptr) return;
    const HumanoidClips& clips = humanoidClips();
    a->setFloat("Speed", speed_);
    // Plays the steps faster or slower so that the feet do not slide: at 2 m/s the walk runs at 2
    // / 1.3, about 1.54 times its normal rate.
    a->setFloat("WalkPace", speed_ / clips.walkSpeed());
    a->setFloat("RunPace", speed_ / clips.runSpeed());
    a->setBool("Sitting", sitting);
}

void PersonModel::describe(Schema<PersonModel>& s) {
    s.field("kind", &PersonModel::kind,
            EnumNames<HumanoidKind>{{{"man", HumanoidKind::Man},
                                     {"woman", HumanoidKind::Woman},
                                     {"officer", HumanoidKind::Officer},
                                     {"gangster", HumanoidKind::Gangster},
                                     {"hero", HumanoidKind::Hero}}})
        .field("shirt", &PersonModel::shirt)
        .field("trousers", &PersonModel::trousers)
        .field("skin", &PersonModel::skin)
        .field("shoots", &PersonModel::shoots)
        .field("sitting", &PersonModel::sitting);
}

}  // namespace sky
