/*
 * Converts between JSON and typed component fields, looks up component types and their operations,
 * and calls operations bound to components. Each FieldCodec read checks the JSON and returns false
 * when the value does not fit, usually after telling the FieldReader what was expected; write does
 * the reverse. A Binding joins a target Ref to an operation found by name, and its invoke checks
 * the argument's kind before making the call under Engine::guard. Number checks are shared through
 * jsonInt32 and jsonFloat, so single values and vector elements follow the same float limits.
 */
#include "engine/core/schema.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <cstdint>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sky {

bool jsonIsNull(const Json& j) { return j.is_null(); }
// Gives nullptr when j holds no text, so one call both tests and reads. The pointer is into j and
// lasts no longer than that value.
const std::string* jsonText(const Json& j) { return j.get_ptr<const Json::string_t*>(); }
bool jsonIsList(const Json& j) { return j.is_array(); }
size_t jsonSize(const Json& j) { return j.size(); }
// The caller must keep i below jsonSize(j); this access does no range check.
const Json& jsonAt(const Json& j, size_t i) { return j[i]; }
void jsonSetNull(Json& out) { out = nullptr; }
void jsonSetText(Json& out, std::string text) { out = std::move(text); }
void jsonSetList(Json& out) { out = Json::array(); }
// A null list turns into an array on the first append, and the new element starts as null. Finish
// with the returned reference before appending again, since growth may move the elements.
Json& jsonAppend(Json& list) { return list.emplace_back(); }

// The texts are worded to follow "needs" in the error of Binding::invoke.
const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "a whole number";
        case ArgKind::Float: return "a number";
        case ArgKind::Text: return "a text";
        case ArgKind::Object: return "an object path";
    }
    return "?";
}

const FieldInfo* ComponentType::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::global() {
    // Built on first use, so code that runs during static initialization can already reach it.
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Only checks; it adds nothing to the registry. With "Door" held by type A, claiming "Door" for A
// again is refused silently, "Door" for B logs the taken name, and "Gate" for A logs that the type
// is registered as "Door".
bool ComponentRegistry::claim(const std::string& name, std::type_index type) const {
    const ComponentType* byName = find(name);
    const ComponentType* byType = find(type);
    if (byName == nullptr && byType == nullptr) return true;
    if (byName != nullptr && byName == byType) return false;  // registered before, as it is now
    // If byName is null here, byType cannot be, because the first test would have returned; so its
    // name can be read.
    Log::error("component type \"" + name + "\" cannot be registered: " +
               (byName != nullptr ? "the name is taken by another type" : "the type is registered as \"" + byType->name + "\""));
    return false;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, type] : byName_) out.push_back(name);
    return out;
}

namespace {
// Kinds must match exactly, without conversion: an int is refused where a Float is needed. An
// operation of kind None accepts whatever comes, so an event's value does no harm there.
bool argMatches(const Arg& a, ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return true;
        case ArgKind::Int: return std::holds_alternative<int>(a);
        case ArgKind::Float: return std::holds_alternative<float>(a);
        case ArgKind::Text: return std::holds_alternative<std::string>(a);
        case ArgKind::Object: return std::holds_alternative<Ref<SceneObject>>(a);
    }
    return false;
}
}  // namespace

bool Binding::invoke(const Arg& dynamic) const {
    if (operation == nullptr) {
        Log::error(describe() + ": names no operation");
        return false;
    }
    // An argument stored in the binding wins over the caller's: a stored 3 is passed even if the
    // event supplies 7. An empty one (monostate) lets the event's value through.
    const Arg& use = std::holds_alternative<std::monostate>(arg) ? dynamic : arg;
    if (!argMatches(use, operation->arg)) {
        Log::error(describe() + ": needs " + argKindName(operation->arg));
        return false;
    }
    // target.get() is called inside the guarded function, so the MissingReference of a destroyed
    // target is thrown under the guard.
    return Engine::guard(describe(), [&] { operation->call(*target.get(), use); });
}

Binding Binding::to(Component& component, std::string_view name, Arg arg) {
    Binding b;
    b.target = Ref<Component>(component);
    // Points into the component type's own operations, so the type must outlive the binding. An
    // unknown name leaves this null; the binding is still returned, and invoke refuses it.
    b.operation = component.type() ? component.type()->operation(name) : nullptr;
    b.arg = std::move(arg);
    if (b.operation == nullptr)
        Log::error(component.typeName() + " has no operation " + std::string(name) + " to call");
    return b;
}

std::string Binding::describe() const {
    // Uses tryGet because this text is also needed for a destroyed target, where get() would
    // throw.
    const Component* c = target.tryGet();
    const std::string op = operation ? operation->name : std::string("?");
    if (c == nullptr) return "call of " + op + " on a destroyed component";
    return c->typeName() + "." + op + " on " + c->object().path();
}

void BindingList::invoke(const Arg& dynamic) const {
    // A call may change the list's owner; copy so that the walk stays valid.
    const auto copy = calls;
    // Results are ignored, so one refused call does not stop those after it.
    for (const auto& call : copy) call.invoke(dynamic);
}

// ---- codecs ----

std::optional<int> jsonInt32(const Json& j) {
    // Unsigned values are tested first because is_number_integer is true for them too, and a huge
    // one read as int64 would wrap: 18446744073709551615 would pass as -1.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
        return static_cast<int>(v);
    }
    if (!j.is_number_integer()) return std::nullopt;
    const auto v = j.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<float> jsonFloat(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    const double v = j.get<double>();
    // The range is checked as a double, since converting a value beyond float's range is
    // undefined. 1e39 is refused, while 1e-50 passes and becomes 0.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

bool FieldCodec<bool>::read(const Json& j, bool& out, FieldReader& r) {
    // The comma operator reports the failure first and then makes false the returned value.
    if (!j.is_boolean()) return r.fail(expected), false;
    out = j.get<bool>();
    return true;
}

bool FieldCodec<int>::read(const Json& j, int& out, FieldReader& r) {
    // Wrong kind and wrong range get separate messages: 2.5 fails here, 3000000000 fails below.
    // 2.0 fails here as well, since JSON keeps it as a floating-point number.
    if (!j.is_number_integer()) return r.fail(expected), false;
    const auto v = jsonInt32(j);
    if (!v) return r.fail("a whole number within the 32-bit range"), false;
    out = *v;
    return true;
}

bool FieldCodec<float>::read(const Json& j, float& out, FieldReader& r) {
    if (!j.is_number()) return r.fail(expected), false;
    const auto v = jsonFloat(j);
    if (!v) return r.fail("a number within the range of a float (about 3.4e38)"), false;
    out = *v;
    return true;
}

bool FieldCodec<std::string>::read(const Json& j, std::string& out, FieldReader& r) {
    if (!j.is_string()) return r.fail(expected), false;
    out = j.get<std::string>();
    return true;
}

namespace {
template <int N>
bool readNumbers(const Json& j, float (&out)[N]) {
    // The length must be exactly N, which lets the Color codec tell three numbers from four.
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        const auto v = jsonFloat(j[i]);
        // May leave out partly filled, so callers pass a local array and copy it only on success.
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}
}  // namespace

bool FieldCodec<Vec2>::read(const Json& j, Vec2& out, FieldReader& r) {
    float v[2];
    if (!readNumbers(j, v)) return r.fail(expected), false;
    out = {v[0], v[1]};
    return true;
}

bool FieldCodec<Vec3>::read(const Json& j, Vec3& out, FieldReader& r) {
    float v[3];
    if (!readNumbers(j, v)) return r.fail(expected), false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldCodec<Color>::read(const Json& j, Color& out, FieldReader& r) {
    if (j.is_string()) {
        if (namedColor(j.get<std::string>(), out)) return true;
        return r.fail(expected), false;
    }
    float v4[4];
    float v3[3];
    if (readNumbers(j, v4)) {
        out = {v4[0], v4[1], v4[2], v4[3]};
        return true;
    }
    if (readNumbers(j, v3)) {
        // Three numbers mean an opaque colour: [1, 0.5, 0] becomes 1, 0.5, 0 with alpha 1.
        out = {v3[0], v3[1], v3[2], 1};
        return true;
    }
    return r.fail(expected), false;
}

bool FieldCodec<Ref<SceneObject>>::read(const Json& j, Ref<SceneObject>& out, FieldReader& r) {
    // null is a valid value that clears the reference, not an error.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) return r.fail(expected), false;
    SceneObject* o = r.object(j.get<std::string>());
    if (o == nullptr) return false;
    out = Ref<SceneObject>(o);
    return true;
}

void FieldCodec<bool>::write(const bool& value, Json& out) { out = value; }
void FieldCodec<int>::write(const int& value, Json& out) { out = value; }
void FieldCodec<float>::write(const float& value, Json& out) { out = value; }
void FieldCodec<std::string>::write(const std::string& value, Json& out) { out = value; }
void FieldCodec<Vec2>::write(const Vec2& value, Json& out) { out = Json::array({value.x, value.y}); }
void FieldCodec<Vec3>::write(const Vec3& value, Json& out) { out = Json::array({value.x, value.y, value.z}); }
void FieldCodec<Color>::write(const Color& value, Json& out) {
    out = Json::array({value.r, value.g, value.b, value.a});
}
void FieldCodec<Ref<SceneObject>>::write(const Ref<SceneObject>& value, Json& out) {
    // A Ref to a destroyed object reads as empty and is written as null; a live one at
    // HUD/PauseButton gives "@" followed by its path.
    out = value ? Json("@" + value->path()) : Json(nullptr);
}

// Goes on after a bad call so that the remaining ones are checked too, but replaces out only if
// every call was read; a half-read list never takes effect.
bool FieldCodec<BindingList>::read(const Json& j, BindingList& out, FieldReader& r) {
    if (!j.is_array()) return r.fail(expected), false;
    BindingList list;
    bool ok = true;
    for (const auto& call : j) {
        Binding b;
        if (r.binding(call, b))
            list.calls.push_back(std::move(b));
        else
            ok = false;
    }
    if (ok) out = std::move(list);
    return ok;
}

}  // namespace sky
