// How scene files write animation data: the Animator's parameters, states, transitions and bones,
// and the AnimationPlayer's clips. Every object is checked key by key; the first mistake in an item
// is reported once, naming the item ("state \"Run\"").
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/animation/animation_player.h"
#include "engine/animation/animator.h"

namespace sky {
namespace {

// The convert overloads are chosen by the type of the field being filled. Each returns false
// without touching `out` when the JSON is of another kind, and none reports anything: the message
// is left to the caller, which knows the key and the rule.
bool convert(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
bool convert(const Json& j, float& out) {
    const auto v = jsonFloat(j);
    if (!v) return false;
    out = *v;
    return true;
}
bool convert(const Json& j, double& out) {
    if (!j.is_number() || !std::isfinite(j.get<double>())) return false;
    out = j.get<double>();
    return true;
}
bool convert(const Json& j, int& out) {
    const auto v = jsonInt32(j);
    if (!v) return false;
    out = *v;
    return true;
}
bool convert(const Json& j, bool& out) {
    // Only true and false count; the numbers 0 and 1 are refused.
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
bool convert(const Json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    // All three numbers are converted before `out` is written, so one bad component cannot leave a
    // half-changed vector.
    const auto x = jsonFloat(j[0]), y = jsonFloat(j[1]), z = jsonFloat(j[2]);
    if (!x || !y || !z) return false;
    out = {*x, *y, *z};
    return true;
}
// Fills an optional through the overload for its plain type, so the optional is set only when the
// key was present and good. It has to stay below the plain overloads: for built-in types such as
// float and bool, the inner call finds only those declared before it.
template <class T>
bool convert(const Json& j, std::optional<T>& out) {
    T v;
    if (!convert(j, v)) return false;
    out = v;
    return true;
}

// One JSON object being read into a value.
class Record {
public:
    // Unknown keys are refused before any value is read, so a misspelt optional key is reported
    // instead of silently leaving the default: "lops" in a state fails with the list of known keys
    // and the one found.
    Record(const Json& j, FieldReader& r, std::string label, std::initializer_list<std::string_view> keys)
        : j_(j), r_(r), label_(std::move(label)) {
        if (!j.is_object()) {
            fail("an object");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
            std::string known;
            for (std::string_view k : keys) known += " \"" + std::string(k) + "\"";
            fail("only the keys" + known + " (not \"" + it.key() + "\")");
            return;
        }
    }

    /// "state \"Run\"" when the object has a text "name", else just `kind`.
    static std::string label(const char* kind, const Json& j) {
        if (j.is_object() && j.contains("name") && j["name"].is_string())
            return std::string(kind) + " \"" + j["name"].get<std::string>() + "\"";
        return kind;
    }

    bool ok() const { return ok_; }
    // Also false once the record has failed, so a caller that treats an absent key as an error
    // must test ok() first.
    bool has(const char* key) const { return ok_ && j_.contains(key); }
    const Json& operator[](const char* key) const { return j_[key]; }
    const std::string& label() const { return label_; }

    // Only the first failure reaches the reader. After it ok_ stays false and each get() returns
    // at once, so callers can line up their reads without checking between them, and the order of
    // the reads decides which mistake is named.
    void fail(const std::string& expectation) {
        if (ok_) r_.fail(expectation + " in " + label_);
        ok_ = false;
    }

    /// Reads `key` into `out`; an absent key leaves `out` as it is unless it is required.
    /// `rule` says what the value must be ("a number above 0"), `valid` checks it further.
    template <class T, class Valid>
    void get(const char* key, T& out, bool required, const char* rule, Valid valid) {
        if (!ok_) return;
        if (!j_.contains(key)) {
            if (required) fail("\"" + std::string(key) + "\" as " + rule);
            return;
        }
        // Works on a copy, so `out` changes only when the value has both converted and passed
        // `valid`. `valid` runs second and can therefore rely on a converted value, for example by
        // dereferencing an optional.
        T v = out;
        if (!convert(j_[key], v) || !valid(v)) return fail("\"" + std::string(key) + "\" as " + rule);
        out = v;
    }
    template <class T>
    void get(const char* key, T& out, bool required, const char* rule) {
        get(key, out, required, rule, [](const T&) { return true; });
    }

private:
    // Both references are borrowed, so a Record must not outlive the JSON or the reader; the label
    // is a copy because it is often built from temporaries.
    const Json& j_;
    FieldReader& r_;
    std::string label_;
    bool ok_ = true;
};

constexpr bool kRequired = true;
constexpr bool kOptional = false;

bool positive(float v) { return v > 0; }
bool notNegative(float v) { return v >= 0; }

// Looks a text up among the given names, matching case exactly; `out` is written only on a match.
template <class E>
bool named(const Json& j, std::initializer_list<std::pair<std::string_view, E>> names, E& out) {
    if (!j.is_string()) return false;
    for (auto& [n, v] : names)
        if (n == j.get<std::string>()) return out = v, true;
    return false;
}

bool readCondition(const Json& j, AnimatorCondition& out, FieldReader& r, const std::string& owner) {
    Record rec(j, r, "a condition of " + owner, {"parameter", "mode", "value"});
    rec.get("parameter", out.parameter, kRequired, "a parameter name");
    if (rec.ok() && !named<ConditionMode>(rec["mode"],
                                          {{"true", ConditionMode::True},
                                           {"false", ConditionMode::False},
                                           {"greater", ConditionMode::Greater},
                                           {"less", ConditionMode::Less},
                                           {"equals", ConditionMode::Equals}},
                                          out.mode))
        rec.fail("\"mode\" as one of \"true\" \"false\" \"greater\" \"less\" \"equals\"");
    // The comparing modes need a number, while "true" and "false" may leave it out. A value given
    // with those two must still be a number. After a failed mode this result does not matter,
    // because get() then does nothing.
    const bool compares = out.mode != ConditionMode::True && out.mode != ConditionMode::False;
    rec.get("value", out.value, compares, "a number to compare with");
    return rec.ok();
}

bool readKey(const Json& j, AnimationKey& out, FieldReader& r, const AnimationClip& clip) {
    Record rec(j, r, "a key of clip \"" + clip.name + "\"", {"path", "time", "position", "rotation", "scale", "shown"});
    rec.get("path", out.path, kOptional, "a child path (\"\" for the object itself)");
    // Both ends are allowed: a clip of length 3 takes keys at 0 and at 3 but not at 3.5. The
    // clip's length must therefore be read before its keys.
    rec.get("time", out.time, kRequired, "seconds within the clip's length",
            [&](float t) { return t >= 0 && t <= clip.length; });
    rec.get("position", out.position, kOptional, "a list of 3 numbers");
    rec.get("rotation", out.rotation, kOptional, "a list of 3 Euler angles in degrees");
    rec.get("scale", out.scale, kOptional, "a list of 3 numbers");
    rec.get("shown", out.shown, kOptional, "true or false");
    // A key with only a path and a time would animate nothing, so it counts as a mistake.
    if (rec.ok() && !out.position && !out.rotation && !out.scale && !out.shown)
        rec.fail("at least one of \"position\" \"rotation\" \"scale\" \"shown\"");
    return rec.ok();
}

bool readEvent(const Json& j, AnimationEvent& out, FieldReader& r, const AnimationClip& clip) {
    Record rec(j, r, "an event of clip \"" + clip.name + "\"", {"time", "call"});
    rec.get("time", out.time, kRequired, "seconds within the clip's length",
            [&](float t) { return t >= 0 && t <= clip.length; });
    // The missing call is caught here because the next line looks it up without asking; its &&
    // skips that lookup once the record has failed.
    if (rec.ok() && !rec.has("call")) rec.fail("a \"call\" {\"target\": \"@Object:Type\", \"op\": \"Name\"}");
    return rec.ok() && r.binding(rec["call"], out.call);
}

// Reads the list under `key` item by item; false when it is not a list or an item is wrong.
template <class T, class ReadItem>
bool readList(Record& rec, const char* key, std::vector<T>& out, ReadItem readItem) {
    // An absent list is fine and leaves `out` as it is, but a record that has already failed also
    // lands here and must yield false.
    if (!rec.has(key)) return rec.ok();
    if (!rec[key].is_array()) return rec.fail("\"" + std::string(key) + "\" as a list"), false;
    std::vector<T> items(rec[key].size());
    bool ok = true;
    // readItem stands before `&& ok` so that the remaining items are still read after a bad one
    // and each faulty item gets its own report. The other way round, reading would stop at the
    // first.
    for (size_t i = 0; i < items.size(); ++i) ok = readItem(rec[key][i], items[i]) && ok;
    // The list is taken over whole or not at all.
    if (ok) out = std::move(items);
    return ok;
}

}  // namespace

bool FieldCodec<AnimatorParameter>::read(const Json& j, AnimatorParameter& out, FieldReader& r) {
    Record rec(j, r, Record::label("parameter", j), {"name", "type", "default"});
    AnimatorParameter p;
    rec.get("name", p.name, kRequired, "a text");
    if (rec.ok() && !named<AnimatorParameterType>(rec["type"],
                                                  {{"bool", AnimatorParameterType::Bool},
                                                   {"float", AnimatorParameterType::Float},
                                                   {"int", AnimatorParameterType::Int},
                                                   {"trigger", AnimatorParameterType::Trigger}},
                                                  p.type))
        rec.fail("\"type\" as one of \"bool\" \"float\" \"int\" \"trigger\"");
    // Defaults of all types share one numeric field, so a flag is stored as 1 or 0. For bool,
    // trigger and int an absent default gives 0; a float keeps the initial value of the struct.
    if (rec.ok() && (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger)) {
        bool flag = false;
        rec.get("default", flag, kOptional, "true or false");
        p.defaultValue = flag ? 1 : 0;
    } else if (p.type == AnimatorParameterType::Int) {
        int whole = 0;
        rec.get("default", whole, kOptional, "a whole number");
        p.defaultValue = whole;
    } else {
        rec.get("default", p.defaultValue, kOptional, "a number");
    }
    if (rec.ok()) out = std::move(p);
    return rec.ok();
}

// Fills a local state and moves it out only at the end, so a faulty item leaves `out` untouched. A
// speed of 0 is allowed, a length of 0 is not. speedParameter is checked only for being a text, as
// this codec sees one state and not the list of parameters.
bool FieldCodec<AnimatorState>::read(const Json& j, AnimatorState& out, FieldReader& r) {
    Record rec(j, r, Record::label("state", j), {"name", "length", "speed", "loop", "layer", "speedParameter"});
    AnimatorState s;
    rec.get("name", s.name, kRequired, "a text");
    rec.get("length", s.length, kRequired, "seconds above 0", positive);
    rec.get("speed", s.speed, kOptional, "a number 0 or more", notNegative);
    rec.get("loop", s.loop, kOptional, "true or false");
    rec.get("layer", s.layer, kOptional, "a layer number 0 or more", [](int l) { return l >= 0; });
    rec.get("speedParameter", s.speedParameter, kOptional, "the name of a float parameter");
    if (rec.ok()) out = std::move(s);
    return rec.ok();
}

bool FieldCodec<AnimatorTransition>::read(const Json& j, AnimatorTransition& out, FieldReader& r) {
    std::string label = "transition";
    // Transitions have no name, so the label is made of both ends. The kinds are tested first
    // because get<std::string>() throws on anything but a text; with a faulty end the label stays
    // plain and the reads below report the fault.
    if (j.is_object() && j.contains("from") && j.contains("to") && j["from"].is_string() && j["to"].is_string())
        label += " from \"" + j["from"].get<std::string>() + "\" to \"" + j["to"].get<std::string>() + "\"";
    Record rec(j, r, label, {"from", "to", "conditions", "exitTime"});
    AnimatorTransition t;
    // Any text passes for both ends; they are not compared with the existing states here.
    rec.get("from", t.from, kRequired, "a state name or \"any\"");
    rec.get("to", t.to, kRequired, "a state name");
    rec.get("exitTime", t.exitTime, kOptional, "a normalized time 0 or more",
            [](const std::optional<float>& e) { return *e >= 0; });
    // The transition's label is handed on, so that a message about a condition also says which
    // transition it belongs to.
    const bool conditionsOk = readList(rec, "conditions", t.conditions, [&](const Json& c, AnimatorCondition& condition) {
        return readCondition(c, condition, r, rec.label());
    });
    // A bad condition fails its own Record and not this one, so rec.ok() alone would miss it.
    if (!conditionsOk) return false;
    // Either of the two is enough to say when the transition happens; an empty "conditions" list
    // counts as none.
    if (rec.ok() && t.conditions.empty() && !t.exitTime) rec.fail("\"conditions\" or an \"exitTime\"");
    if (rec.ok()) out = std::move(t);
    return rec.ok();
}

bool FieldCodec<AnimatorBone>::read(const Json& j, AnimatorBone& out, FieldReader& r) {
    Record rec(j, r, "bone", {"bone", "object"});
    AnimatorBone b;
    rec.get("bone", b.bone, kRequired, "a humanoid bone name such as \"RightUpperArm\"",
            [](const std::string& n) { return isHumanoidBone(n); });
    if (rec.ok() && !rec.has("object")) rec.fail("an \"object\" path");
    // The object path goes through the codec for scene references, and only after the checks above
    // have passed. The bone is moved out once both parts are good.
    if (!rec.ok() || !FieldCodec<Ref<SceneObject>>::read(rec["object"], b.object, r)) return false;
    out = std::move(b);
    return true;
}

bool FieldCodec<AnimationClip>::read(const Json& j, AnimationClip& out, FieldReader& r) {
    Record rec(j, r, Record::label("clip", j), {"name", "length", "loop", "speed", "keys", "events"});
    AnimationClip c;
    // Name and length have to be read before the lists, because readKey and readEvent use this
    // clip for their labels and time limits. Otherwise a key at 2 seconds in a clip of length 3
    // would be measured against the initial length of 1 and refused.
    rec.get("name", c.name, kRequired, "a text");
    rec.get("length", c.length, kRequired, "seconds above 0", positive);
    rec.get("loop", c.loop, kOptional, "true or false");
    rec.get("speed", c.speed, kOptional, "a number 0 or more", notNegative);
    if (!rec.ok()) return false;
    // Both lists are read before either result is tested, so faulty events are reported along with
    // faulty keys. Only when "keys" is not a list at all are the events skipped, because that
    // fails the whole record.
    const bool keysOk = readList(rec, "keys", c.keys, [&](const Json& k, AnimationKey& key) { return readKey(k, key, r, c); });
    const bool eventsOk =
        readList(rec, "events", c.events, [&](const Json& e, AnimationEvent& ev) { return readEvent(e, ev, r, c); });
    if (!keysOk || !eventsOk) return false;
    out = std::move(c);
    return true;
}

}  // namespace sky
