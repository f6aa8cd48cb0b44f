#pragma once
// The animation controller: named parameters, named states on layers, transitions between states
// on parameter conditions or at an exit time, and the humanoid bones of the character it drives.
//
// Time. A state's normalized time runs from 0 at its start to 1 at the end of its length and then
// keeps growing: 1.5 is halfway through the second loop of a looping state, and a state that does
// not loop holds its last pose while its time passes 1. It advances in the animation stage by the
// frame's game time × `speed` × the state's speed / the state's length.
//
// Transitions. After the time advances, each layer takes at most one transition per frame: the
// "any" transitions into that layer first, then those from its current state, each in list order.
// A transition fires when all its conditions hold and, if it has an exit time, when the state has
// reached it: once the normalized time is at or past it for a state that does not loop, or at the
// moment the time passes it in any loop (exitTime + 0, + 1, ...) for a looping state. The new state
// starts at time 0; trigger parameters that a firing transition tested are reset. An "any"
// transition never fires into the state the layer is already in.
//
// Layers. Every layer holds one current state: layer 0 starts in `defaultState`, every other layer
// in its first listed state.
//
// Poses. A state may carry a pose clip (pose_clip.h, set by code): after the time advances and the
// transitions are taken, the clip of each layer's state poses the bones it names at the state's
// normalized time (a layer after another poses over it). For `blendTime` seconds after a state
// changes, the pose moves over from the state before (which plays on meanwhile) to the new one, so
// that a walk turns into a run without a jump. A state's `speedParameter` names a float parameter
// that multiplies its speed: code sets it to how fast the character goes over the clip's stride.
//
// Posing on demand. The bones of a character that move nothing but its picture (the city's people)
// need not be posed every frame: after setPoseOnDemand(true) the animation stage only notes that
// the pose waits, and poseWaiting() poses every waiting one (the renderer before it draws, the
// state hash before it reads the objects), from the same state, so the bones end up exactly as if
// they had been posed in the stage. Asking for a bone object (boneObject()), a jump to a state, a
// rebuild or hiding the object poses a waiting pose first; asking for a bone also ends posing on
// demand, as the code that asked reads the bones from then on.
//
// Fields are read when the component is created (or at its first use, if that comes earlier) and
// must not change afterwards. Mistakes in them (unknown state or parameter names, conditions that
// do not fit the parameter's type) are logged once then and the faulty transition is left out.
// Unknown parameter, state, layer or bone names in calls log an error once per name and are
// ignored. Hiding the object pauses the controller and keeps its state and parameters.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/pose_clip.h"
#include "engine/core/engine.h"
#include "engine/core/schema.h"

namespace sky {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

/// {"name": "isFlying", "type": "bool"|"float"|"int"|"trigger", "default": false|0.5|3}
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    double defaultValue = 0;  // bools and triggers: 0 or 1
};

/// {"name": "Drive Car", "length": 2.5, "speed": 1, "loop": false, "layer": 0, "speedParameter": "WalkPace"}
struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of one pass at speed 1
    float speed = 1;
    bool loop = false;
    int layer = 0;
    std::string speedParameter;  // a float parameter multiplying `speed`; empty for none
    std::shared_ptr<const PoseClip> clip;  // set by code; may be empty
};

enum class ConditionMode { True, False, Greater, Less, Equals };

/// {"parameter": "CarStatus", "mode": "true"|"false"|"greater"|"less"|"equals", "value": 2}
struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::True;
    double value = 0;  // compared with float and int parameters
};

/// {"from": "Idle" or "any", "to": "Run", "conditions": [...], "exitTime": 0.9}; "exitTime" may be
/// left out, and a transition needs an exit time or at least one condition. Transitions from "any"
/// have no exit time.
struct AnimatorTransition {
    std::string from;  // a state name, or "any"
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // normalized
};

/// {"bone": "RightUpperArm", "object": "@./Armature/Hips/Spine/RightArm"}
struct AnimatorBone {
    std::string bone;  // a humanoid bone name
    Ref<SceneObject> object;
};

/// Humanoid bone names, as in "RightUpperArm": Hips, Spine, Chest, UpperChest, Neck, Head, Jaw,
/// LeftEye/RightEye, Left/Right + Shoulder, UpperArm, LowerArm, Hand, UpperLeg, LowerLeg, Foot, Toes.
bool isHumanoidBone(std::string_view name);

template <>
struct FieldCodec<AnimatorParameter> {
    static constexpr const char* expected = "a parameter {\"name\", \"type\": \"bool\"|\"float\"|\"int\"|\"trigger\", \"default\"}";
    static bool read(const Json& j, AnimatorParameter& out, FieldReader& r);
};
template <>
struct FieldCodec<AnimatorState> {
    static constexpr const char* expected = "a state {\"name\", \"length\" above 0, \"speed\", \"loop\", \"layer\", \"speedParameter\"}";
    static bool read(const Json& j, AnimatorState& out, FieldReader& r);
};
template <>
struct FieldCodec<AnimatorTransition> {
    static constexpr const char* expected =
        "a transition {\"from\", \"to\", \"conditions\": [{\"parameter\", \"mode\", \"value\"}], \"exitTime\"}";
    static bool read(const Json& j, AnimatorTransition& out, FieldReader& r);
};
template <>
struct FieldCodec<AnimatorBone> {
    static constexpr const char* expected = "a bone {\"bone\": humanoid bone name, \"object\": \"@path\"}";
    static bool read(const Json& j, AnimatorBone& out, FieldReader& r);
};

class Animator : public Component, public Animated {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // layer 0's first state; empty: the first state listed on layer 0
    float speed = 1;           // multiplies every state's speed
    std::vector<AnimatorBone> bones;
    /// Seconds a pose takes to blend over into the next state's.
    float blendTime = 0.25f;

    static void describe(Schema<Animator>& s);

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name);
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name);
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name);
    /// Sets a trigger; it stays set until a transition that tests it fires.
    void setTrigger(const std::string& name);
    /// A parameter's type and current value (bools and triggers 0 or 1), for a tester's eye; none
    /// for an unknown name, without an error line.
    std::optional<std::pair<AnimatorParameterType, double>> parameterNow(const std::string& name);

    /// Jumps to `state` at once, at `normalizedTime`; playing the current state restarts it.
    /// The state must lie on `layer`.
    void play(const std::string& state, int layer = 0, float normalizedTime = 0);
    /// Name of the layer's current state; empty for a layer without states.
    const std::string& currentState(int layer = 0);
    bool isInState(const std::string& state, int layer = 0);
    /// Normalized time of the layer's current state (see the top of this file).
    float normalizedTime(int layer = 0);
    /// The object mapped to a humanoid bone ("RightUpperArm"), or nullptr.
    SceneObject* boneObject(const std::string& humanoidBone);
    /// Poses the bones only when they are needed (see the top of this file) or, false, every frame.
    void setPoseOnDemand(bool onDemand);
    /// Poses the bones of every Animator of the engine whose pose waits.
    static void poseWaiting();
    /// Reads the fields again, for code that sets up an Animator it has just added to a live
    /// object (which read them when it was added): parameters take their defaults and every layer
    /// starts afresh in its first state.
    void rebuild();

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void advance(float dt) override;

private:
    struct Value {
        AnimatorParameterType type;
        double value;
    };
    struct Layer {
        int state = -1;  // index into `states`, -1 for a layer without states
        double time = 0;  // normalized
        int previous = -1;         // the state blended from, -1 when none
        double previousTime = 0;   // its normalized time, playing on
        float blended = 1;         // share of the blend done, 1 when over
    };

    /// A transition with its state names resolved to indices.
    struct Route {
        const AnimatorTransition* transition;  // into `transitions`, which do not change after creation
        int from;                              // -1: any state
        int to;
        int layer;
    };

    /// Sets up parameters, layers and routes from the fields, once (at creation or first use).
    void build();
    Value* parameter(const std::string& name, AnimatorParameterType type, const char* use);
    Layer* layer(int index);
    int stateIndex(const std::string& name) const;
    std::optional<Route> resolve(const AnimatorTransition& t);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitReached(const Route& route, double before, double after) const;
    void fire(const Route& route, Layer& l);
    /// Changes the layer's state, starting a blend from the one before.
    void enter(Layer& l, int state, double time);
    /// The state's speed, its speed parameter included.
    double stateSpeed(const AnimatorState& st);
    /// Poses the bones from the layers' clips.
    void pose();
    /// Poses the bones now if their pose waits.
    void poseIfWaiting();
    /// The object mapped to a humanoid bone, or nullptr (an error line for a name that is none).
    SceneObject* findBone(const std::string& humanoidBone);
    /// The bone objects of a clip's tracks, looked up once per clip.
    const std::vector<SceneObject*>& bonesOf(const PoseClip& clip);
    /// For each track of `to`, the index of `from`'s track of the same bone (-1: none), found once.
    const std::vector<int>& blendTracksOf(const PoseClip& from, const PoseClip& to);
    /// Logs `text` the first time it is reported.
    void reportOnce(const std::string& text);

    bool built_ = false;
    bool poseOnDemand_ = false;
    bool poseWaits_ = false;
    std::unordered_map<std::string, Value> values_;
    std::vector<Layer> layers_;
    std::vector<Route> routes_;  // the transitions that passed the checks, in list order
    std::set<std::string> reported_;
    std::unordered_map<const PoseClip*, std::vector<SceneObject*>> clipBones_;
    std::map<std::pair<const PoseClip*, const PoseClip*>, std::vector<int>> blendTracks_;
};

}  // namespace sky
