/*
 * Runs a component's state machines and turns their clips into bone rotations and positions. The
 * fields are first turned into parameter values, layers and checked routes, which the per-frame
 * step and the public calls then work on. Each frame moves a layer's time and blend on, takes at
 * most one route, and then either poses the bones or puts the Animator in a waiting list shared by
 * the engine. Jumping, rebuilding and disabling settle a waiting pose before they change anything,
 * so the bones match the state that the pose was left with.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"

namespace sky {
namespace {

// The engine's Animators whose pose waits (posing on demand), in the order they were left waiting.
struct WaitingPoses {
    // An Animator's poseWaits_ flag mirrors its place in this list and keeps it from being listed
    // twice. The pointers own nothing; onDisable() takes an Animator out.
    std::vector<Animator*> animators;
};

constexpr std::string_view kAnyState = "any";

const char* parameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

bool isFlag(AnimatorParameterType t) {
    // Flags go with the modes True and False, numbers with Greater, Less and Equals; resolve()
    // drops a transition that mixes them.
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

}  // namespace

bool isHumanoidBone(std::string_view name) {
    static constexpr std::string_view centre[] = {"Hips", "Spine", "Chest", "UpperChest", "Neck", "Head", "Jaw"};
    static constexpr std::string_view sided[] = {"Eye",      "Shoulder", "UpperArm", "LowerArm", "Hand",
                                                 "UpperLeg", "LowerLeg", "Foot",     "Toes"};
    if (std::find(std::begin(centre), std::end(centre), name) != std::end(centre)) return true;
    // A sided name needs its side directly in front: "LeftHand" leaves "Hand", which is listed,
    // while a bare "Hand" or "LeftHips" is refused.
    for (std::string_view side : {"Left", "Right"})
        if (name.starts_with(side) &&
            std::find(std::begin(sided), std::end(sided), name.substr(side.size())) != std::end(sided))
            return true;
    return false;
}

void Animator::describe(Schema<Animator>& s) {
    s.field("parameters", &Animator::parameters)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed)
        .field("bones", &Animator::bones)
        .field("blendTime", &Animator::blendTime)
        .op("SetTrigger", &Animator::setTrigger);
}

void Animator::reportOnce(const std::string& text) {
    // insert() reports true only for a text not yet in the set. rebuild() leaves the set alone, so
    // a mistake that is still there afterwards is not logged again.
    if (reported_.insert(text).second) Log::error(object().path() + " Animator: " + text);
}

// ---- set-up ----

void Animator::onCreate() { build(); }

void Animator::onEnable() { Engine::current().addAnimated(this); }

void Animator::onDisable() {
    // Must come before the Animator is disabled, as it also removes the pointer from the waiting
    // list.
    poseIfWaiting();
    Engine::current().removeAnimated(this);
}

void Animator::setPoseOnDemand(bool onDemand) {
    if (!onDemand) poseIfWaiting();
    poseOnDemand_ = onDemand;
}

void Animator::poseWaiting() {
    std::vector<Animator*>& waiting = engineState<WaitingPoses>().animators;
    // Nothing reached from pose() may add to or erase from this list, since that would invalidate
    // the loop's iterators.
    for (Animator* a : waiting) {
        a->poseWaits_ = false;
        a->pose();
    }
    // clear() keeps the vector's capacity, so filling the list again next frame need not allocate.
    waiting.clear();
}

void Animator::poseIfWaiting() {
    if (!poseWaits_) return;
    poseWaits_ = false;
    // The others keep their order, which is the order poseWaiting() poses them in.
    std::erase(engineState<WaitingPoses>().animators, this);
    pose();
}

int Animator::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    // Of two states with the same name the first listed is found, so the second cannot be reached
    // by name.
    return -1;
}

void Animator::rebuild() {
    // The waiting pose is computed from layers_, so it has to be done before they are cleared. The
    // two clip caches go as well, because they hold bones found through the old `bones` list.
    poseIfWaiting();
    built_ = false;
    values_.clear();
    layers_.clear();
    routes_.clear();
    clipBones_.clear();
    blendTracks_.clear();
    build();
}

void Animator::build() {
    // Callers ask for this on every use, so later calls must stop here; going on would put
    // parameters back to their defaults and restart the layers.
    if (built_) return;
    built_ = true;
    // Has to come before the transitions are resolved, as resolve() checks their conditions
    // against values_. Of two parameters with one name the last listed wins.
    for (const AnimatorParameter& p : parameters) values_[p.name] = {p.type, p.defaultValue};

    // Highest layer number plus one: states on layers 0 and 2 give three layers, and the middle
    // one keeps state -1 and is skipped each frame.
    int layerCount = 0;
    for (const AnimatorState& st : states) layerCount = std::max(layerCount, st.layer + 1);
    layers_.assign(static_cast<size_t>(layerCount), Layer{});
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].layer < 0) {
            reportOnce("state \"" + states[i].name + "\" is on layer " + std::to_string(states[i].layer) +
                       ", below 0; it never plays");
            continue;
        }
        Layer& l = layers_[static_cast<size_t>(states[i].layer)];
        if (l.state < 0) l.state = static_cast<int>(i);
    }
    // On a mistake layer 0 keeps its first listed state. Passing the layer test also proves that
    // layers_[0] exists.
    if (!defaultState.empty()) {
        const int d = stateIndex(defaultState);
        if (d < 0)
            reportOnce("default state \"" + defaultState + "\" is not one of its states");
        else if (states[static_cast<size_t>(d)].layer != 0)
            reportOnce("default state \"" + defaultState + "\" is not on layer 0");
        else
            layers_[0].state = d;
    }
    // List order is kept because advance() takes the first route that fits. A route points into
    // `transitions`, so changing that vector calls for a rebuild().
    for (const AnimatorTransition& t : transitions)
        if (auto route = resolve(t)) routes_.push_back(*route);
}

std::optional<Animator::Route> Animator::resolve(const AnimatorTransition& t) {
    const std::string what = "transition from \"" + t.from + "\" to \"" + t.to + "\"";
    const bool fromAny = t.from == kAnyState;
    const int to = stateIndex(t.to);
    const int from = fromAny ? -1 : stateIndex(t.from);
    // An index of -1 stands for "any" as well as for an unknown name, so fromAny must be asked
    // too.
    if (to < 0 || (from < 0 && !fromAny)) {
        reportOnce(what + " names a state it does not have; left out");
        return std::nullopt;
    }
    const int layerIndex = states[static_cast<size_t>(to)].layer;
    if (from >= 0 && states[static_cast<size_t>(from)].layer != layerIndex) {
        reportOnce(what + " crosses layers; left out");
        return std::nullopt;
    }
    // exitReached() looks up the state in route.from whenever there is an exit time; this check
    // keeps that index from being -1.
    if (fromAny && t.exitTime) {
        reportOnce(what + " has an exit time, which a transition from any state cannot have; left out");
        return std::nullopt;
    }
    // Such a transition would otherwise fire in each frame spent in its source state, since an
    // empty condition list counts as fulfilled.
    if (t.conditions.empty() && !t.exitTime) {
        reportOnce(what + " has neither conditions nor an exit time; left out");
        return std::nullopt;
    }
    for (const AnimatorCondition& c : t.conditions) {
        auto it = values_.find(c.parameter);
        if (it == values_.end()) {
            reportOnce(what + " tests unknown parameter \"" + c.parameter + "\"; left out");
            return std::nullopt;
        }
        const bool flagMode = c.mode == ConditionMode::True || c.mode == ConditionMode::False;
        if (flagMode != isFlag(it->second.type)) {
            reportOnce(what + " tests " + parameterTypeName(it->second.type) + " parameter \"" + c.parameter +
                       "\" with a mode that does not fit it; left out");
            return std::nullopt;
        }
    }
    return Route{&t, from, to, layerIndex};
}

// ---- parameters ----

Animator::Value* Animator::parameter(const std::string& name, AnimatorParameterType type, const char* use) {
    // Lets scripts set parameters before onCreate() has run.
    build();
    auto it = values_.find(name);
    if (it == values_.end()) {
        reportOnce(std::string(use) + " of unknown parameter \"" + name + "\" ignored");
        return nullptr;
    }
    if (it->second.type != type) {
        reportOnce(std::string(use) + " of " + parameterTypeName(it->second.type) + " parameter \"" + name + "\" ignored");
        return nullptr;
    }
    // Points into values_, so it is good only until rebuild() clears the map; callers use it at
    // once.
    return &it->second;
}

void Animator::setBool(const std::string& name, bool value) {
    if (Value* v = parameter(name, AnimatorParameterType::Bool, "setBool")) v->value = value ? 1 : 0;
}

bool Animator::getBool(const std::string& name) {
    const Value* v = parameter(name, AnimatorParameterType::Bool, "getBool");
    return v != nullptr && v->value != 0;
}

void Animator::setFloat(const std::string& name, float value) {
    if (Value* v = parameter(name, AnimatorParameterType::Float, "setFloat")) v->value = value;
}

float Animator::getFloat(const std::string& name) {
    const Value* v = parameter(name, AnimatorParameterType::Float, "getFloat");
    return v != nullptr ? static_cast<float>(v->value) : 0.0f;
}

void Animator::setInteger(const std::string& name, int value) {
    // A 32-bit int fits a double exactly, so getInteger() returns the number set here.
    if (Value* v = parameter(name, AnimatorParameterType::Int, "setInteger")) v->value = value;
}

int Animator::getInteger(const std::string& name) {
    const Value* v = parameter(name, AnimatorParameterType::Int, "getInteger");
    return v != nullptr ? static_cast<int>(v->value) : 0;
}

std::optional<std::pair<AnimatorParameterType, double>> Animator::parameterNow(const std::string& name) {
    // Does its own lookup, because parameter() would log an unknown name and insist on one type.
    build();
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return std::pair{it->second.type, it->second.value};
}

void Animator::setTrigger(const std::string& name) {
    // Setting a trigger twice before a transition takes it still counts as once.
    if (Value* v = parameter(name, AnimatorParameterType::Trigger, "setTrigger")) v->value = 1;
}

// ---- states ----

Animator::Layer* Animator::layer(int index) {
    build();
    // A layer number in a gap gives a Layer whose state is -1, not nullptr, so callers that index
    // `states` test both.
    if (index >= 0 && index < static_cast<int>(layers_.size())) return &layers_[static_cast<size_t>(index)];
    reportOnce("layer " + std::to_string(index) + " has no states");
    return nullptr;
}

void Animator::play(const std::string& state, int layerIndex, float normalizedTime) {
    // The waiting pose belongs to the state before the jump, so it is applied before enter()
    // overwrites the layer.
    poseIfWaiting();
    Layer* l = layer(layerIndex);
    if (l == nullptr) return;
    const int s = stateIndex(state);
    if (s < 0) {
        reportOnce("play of unknown state \"" + state + "\" ignored");
        return;
    }
    if (states[static_cast<size_t>(s)].layer != layerIndex) {
        reportOnce("play of state \"" + state + "\" on layer " + std::to_string(layerIndex) + ", where it is not, ignored");
        return;
    }
    enter(*l, s, normalizedTime);
}

void Animator::enter(Layer& l, int state, double time) {
    // Restarting the same state starts no blend. The blendTime test also keeps advance() from
    // dividing by zero, since blended falls below 1 only here. A change in the middle of a blend
    // starts over from the latest state; the older one is dropped.
    if (l.state >= 0 && l.state != state && blendTime > 0) {
        l.previous = l.state;
        l.previousTime = l.time;
        l.blended = 0;
    }
    l.state = state;
    l.time = time;
}

const std::string& Animator::currentState(int layerIndex) {
    // The function returns a reference, so the empty name must outlive the call.
    static const std::string none;
    const Layer* l = layer(layerIndex);
    return l != nullptr && l->state >= 0 ? states[static_cast<size_t>(l->state)].name : none;
}

bool Animator::isInState(const std::string& state, int layerIndex) {
    const Layer* l = layer(layerIndex);
    return l != nullptr && l->state >= 0 && states[static_cast<size_t>(l->state)].name == state;
}

float Animator::normalizedTime(int layerIndex) {
    const Layer* l = layer(layerIndex);
    return l != nullptr ? static_cast<float>(l->time) : 0.0f;
}

SceneObject* Animator::boneObject(const std::string& humanoidBone) {
    // pose() looks bones up through findBone() instead, as it must not end posing on demand.
    setPoseOnDemand(false);
    return findBone(humanoidBone);
}

SceneObject* Animator::findBone(const std::string& humanoidBone) {
    for (const AnimatorBone& b : bones)
        if (b.bone == humanoidBone) return b.object.tryGet();
    // A proper bone name that is just not mapped gives nullptr without an error line.
    if (!isHumanoidBone(humanoidBone)) reportOnce("\"" + humanoidBone + "\" is not a humanoid bone name");
    return nullptr;
}

// ---- the animation stage ----

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        // at() finds the parameter, since resolve() left out transitions that test unknown ones.
        const double v = values_.at(c.parameter).value;
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::True: holds = v != 0; break;
            case ConditionMode::False: holds = v == 0; break;
            case ConditionMode::Greater: holds = v > c.value; break;
            case ConditionMode::Less: holds = v < c.value; break;
            case ConditionMode::Equals: holds = v == c.value; break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::exitReached(const Route& route, double before, double after) const {
    if (!route.transition->exitTime) return true;
    const double e = *route.transition->exitTime;
    if (after < e) return false;
    // Stays true from then on, so conditions that come to hold later can still fire the
    // transition.
    if (!states[static_cast<size_t>(route.from)].loop) return true;
    // A looping state reaches it each time it passes e, e + 1, e + 2, ...
    return std::floor(after - e) > std::floor(before - e);
}

void Animator::fire(const Route& route, Layer& l) {
    for (const AnimatorCondition& c : route.transition->conditions) {
        Value& v = values_.at(c.parameter);
        // Layers run in order, so a trigger used up on layer 0 is already unset when layer 1 tests
        // it in the same frame.
        if (v.type == AnimatorParameterType::Trigger) v.value = 0;
    }
    enter(l, route.to, 0);
}

double Animator::stateSpeed(const AnimatorState& st) {
    double s = static_cast<double>(speed) * st.speed;
    if (!st.speedParameter.empty()) {
        const auto it = values_.find(st.speedParameter);
        if (it != values_.end() && it->second.type == AnimatorParameterType::Float) {
            // For example, speed 1, state speed 1.5 and a parameter of 0.5 give 0.75; a parameter
            // of 0 makes the state stand still.
            s *= it->second.value;
        } else {
            reportOnce("state \"" + st.name + "\": speed parameter \"" + st.speedParameter +
                       "\" is not a float parameter; the state plays at its own speed");
        }
    }
    return s;
}

const std::vector<SceneObject*>& Animator::bonesOf(const PoseClip& clip) {
    auto [it, added] = clipBones_.try_emplace(&clip);
    // Unmapped bones are stored as nullptr, so that index i here matches clip.tracks[i]. The
    // clip's address is the key, so its tracks must not change while the entry exists.
    if (added)
        for (const PoseTrack& t : clip.tracks) it->second.push_back(findBone(t.bone));
    return it->second;
}

const std::vector<int>& Animator::blendTracksOf(const PoseClip& from, const PoseClip& to) {
    auto [it, added] = blendTracks_.try_emplace({&from, &to});
    if (added)
        for (const PoseTrack& t : to.tracks) {
            // From tracks Hips, Head to tracks Head, Hips, Jaw this gives 1, 0, -1. The way back
            // is a separate entry, as the pair is ordered.
            const auto same = std::find_if(from.tracks.begin(), from.tracks.end(), [&](const PoseTrack& f) { return f.bone == t.bone; });
            it->second.push_back(same == from.tracks.end() ? -1 : static_cast<int>(same - from.tracks.begin()));
        }
    return it->second;
}

void Animator::pose() {
    for (Layer& l : layers_) {
        if (l.state < 0) continue;
        const AnimatorState& st = states[static_cast<size_t>(l.state)];
        // Null when no blend is running or the old state has no clip; the new pose is then applied
        // in full at once.
        const PoseClip* from = l.previous >= 0 && l.blended < 1 ? states[static_cast<size_t>(l.previous)].clip.get() : nullptr;
        // The bones keep what they have, and later layers still pose.
        if (!st.clip) continue;
        const PoseClip& clip = *st.clip;
        const std::vector<SceneObject*>& targets = bonesOf(clip);
        // Eased, so that the blend starts and ends gently.
        const float w = l.blended * l.blended * (3 - 2 * l.blended);
        // The weight w is 0.15625 at a quarter of the blend and 0.5 at half. A bone tracked only
        // by the old clip is not touched here and stays as last posed.
        for (size_t i = 0; i < clip.tracks.size(); ++i) {
            SceneObject* bone = targets[i];
            if (bone == nullptr) continue;
            PoseClip::Sample now = clip.sample(clip.tracks[i], l.time);
            if (from != nullptr) {
                if (const int t = blendTracksOf(*from, clip)[i]; t >= 0) {
                    const PoseClip::Sample then = from->sample(from->tracks[static_cast<size_t>(t)], l.previousTime);
                    now.rotation = glm::slerp(then.rotation, now.rotation, w);
                    if (now.position && then.position) now.position = glm::mix(*then.position, *now.position, w);
                }
            }
            bone->setLocalRotation(now.rotation);
            if (now.position) bone->setLocalPosition(*now.position);
        }
    }
}

void Animator::advance(float dt) {
    build();
    for (size_t li = 0; li < layers_.size(); ++li) {
        Layer& l = layers_[li];
        if (l.state < 0) continue;
        const AnimatorState& st = states[static_cast<size_t>(l.state)];
        // exitReached() needs the time on both sides of this step. A frame of 0.05 s at speed 1 in
        // a state 2.5 s long adds 0.02.
        const double before = l.time;
        // A state without length has nothing to play: it is over at once.
        l.time = st.length > 0 ? l.time + static_cast<double>(dt) * stateSpeed(st) / st.length : std::max(l.time, 1.0);
        if (l.previous >= 0 && l.blended < 1) {
            const AnimatorState& was = states[static_cast<size_t>(l.previous)];
            if (was.length > 0) l.previousTime += static_cast<double>(dt) * stateSpeed(was) / was.length;
            // With blendTime 0.25 a frame of 0.05 s adds 0.2. This runs before transitions are
            // taken, so a state entered by one this frame is first posed at share 0, which is the
            // old state's pose.
            l.blended = std::min(1.0f, l.blended + dt / blendTime);
        }

        // "any" transitions first, then those from the current state; the first that fires wins.
        const Route* chosen = nullptr;
        for (bool fromAny : {true, false}) {
            for (const Route& r : routes_) {
                if (r.layer != static_cast<int>(li) || (r.from < 0) != fromAny) continue;
                // An "any" route is skipped when its target is already current, or it would
                // restart that state while its conditions hold.
                if (fromAny ? r.to == l.state : r.from != l.state) continue;
                if (exitReached(r, before, l.time) && conditionsHold(*r.transition)) {
                    chosen = &r;
                    break;
                }
            }
            if (chosen != nullptr) break;
        }
        // Fired after the search, so a layer changes state once per frame at most, and the time
        // left in the frame is not carried over.
        if (chosen != nullptr) fire(*chosen, l);
    }
    if (!poseOnDemand_) {
        pose();
    } else if (!poseWaits_) {
        poseWaits_ = true;
        engineState<WaitingPoses>().animators.push_back(this);
    }
}

}  // namespace sky
