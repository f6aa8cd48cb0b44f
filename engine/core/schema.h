#pragma once
// Component types, their fields and their bindable operations.
//
// Every component type that a scene file may name registers a schema: a factory, its fields
// (name, value type, member) and its operations (name, optional int, float, text or object
// argument). Scene files set fields by these names, and buttons, sliders, pointer areas and
// animation events call operations by them. Each component type describes itself:
//
//   static void describe(Schema<PauseMenu>& s) {
//       s.field("pauseDialog", &PauseMenu::pauseDialog).op("Resume_OnClick", &PauseMenu::resume);
//   }
//   registry.add<PauseMenu>("PauseMenu");
//
// Field values are read by FieldCodec<T>; other headers add codecs for their own value types.
// This header only forward-declares the JSON type: codecs read and write values out of line (in
// .cpp files), and the templates here reach JSON values only through the small accessors below,
// so a header that declares a component stays cheap to include.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/object.h"

namespace sky {

using Json = nlohmann::json;

/// `j` as an int32 when it is a whole number within that range; a number written above 2^63 is
/// kept unsigned by the parser and is out of range too, never wrapped.
std::optional<int> jsonInt32(const Json& j);
/// `j` as a float when it is a number a float can hold: finite and within the float's range.
std::optional<float> jsonFloat(const Json& j);
/// Accessors for the codec templates in this header (which see the JSON type only declared).
bool jsonIsNull(const Json& j);
/// `j`'s text when it is a string, else nullptr.
const std::string* jsonText(const Json& j);
bool jsonIsList(const Json& j);
/// Number of items in the list `j`, and its item `i` (< jsonSize).
size_t jsonSize(const Json& j);
const Json& jsonAt(const Json& j, size_t i);
void jsonSetNull(Json& out);
void jsonSetText(Json& out, std::string text);
/// Makes `out` an empty list, for jsonAppend.
void jsonSetList(Json& out);
/// Appends a null value to the list `list` and returns it for the caller to fill.
Json& jsonAppend(Json& list);

/// Argument of a bound operation.
enum class ArgKind { None, Int, Float, Text, Object };
using Arg = std::variant<std::monostate, int, float, std::string, Ref<SceneObject>>;
const char* argKindName(ArgKind kind);

/// What a field codec may ask of the loader while it reads one value.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    /// Records that the value at the current JSON path is not what was expected.
    virtual void fail(const std::string& expected) = 0;
    /// Object named by a scene path ("@HUD/Button"); records an error and returns nullptr when
    /// the path does not resolve. `value` must be a string.
    virtual SceneObject* object(const std::string& path) = 0;
    /// Component named by "@path:Type", or the first component of `type` on "@path".
    virtual Component* component(const std::string& path, const struct ComponentType& type) = 0;
    /// Resolves a binding ({"target": "@path:Type", "op": "Name", "arg": value}).
    virtual bool binding(const Json& value, struct Binding& out) = 0;
    /// Folder of the scene file being read (for clip and prefab files).
    virtual std::string contentDir() const = 0;
};

struct FieldInfo {
    std::string name;
    std::string expected;  // what a value must be, for error lines ("a number", "a list of object paths")
    std::function<bool(Component&, const Json&, FieldReader&)> read;
    /// Stores the field's value as a scene file would give it (objects as "@path") in `out`;
    /// empty for value types whose codec cannot write (clips, materials, bindings).
    std::function<void(const Component&, Json& out)> write;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

/// The registry's key for the component type T, which T's declaration alone gives: a header that
/// only declares T still names it (its `Ref<T>` fields are read through the registry).
template <class T>
std::type_index declaredTypeKey() {
    return std::type_index(typeid(T*));
}

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    /// declaredTypeKey of the type.
    std::type_index declared = typeid(void*);
    std::function<std::shared_ptr<Component>()> make;
    /// `c` as a pointer to this type (to be cast back to it), or nullptr when `c` is none.
    std::function<void*(Component& c)> cast;
    /// The per-frame hooks the type overrides (frame_hooks).
    unsigned frameHooks = frame_hooks::all;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    bool isInstance(const Component& c) const { return cast(const_cast<Component&>(c)) != nullptr; }
};

/// A resolved call of an operation: the click list entry of a button, an animation event.
/// A call whose operation takes an argument but whose scene entry gives none takes the value of
/// the widget that calls it (a slider passes its value), as `dynamic`.
struct Binding {
    Ref<Component> target;
    const OperationInfo* operation = nullptr;
    Arg arg;

    /// Calls the operation; a failure is logged and reported as false.
    bool invoke(const Arg& dynamic = {}) const;
    /// A call of `component`'s registered operation `name` made in code (a tween's completion);
    /// names no operation (and logs an error when invoked) if the type has none of that name.
    static Binding to(Component& component, std::string_view name, Arg arg = {});
    /// "PauseMenu.Resume_OnClick on HUD/Pause" for log lines and scripts.
    std::string describe() const;
};

/// An ordered list of calls, as a button's click list.
struct BindingList {
    std::vector<Binding> calls;
    void invoke(const Arg& dynamic = {}) const;
    bool empty() const { return calls.empty(); }
};

class ComponentRegistry {
public:
    static ComponentRegistry& global();

    /// Registers T under `name`. Registering the same type under the same name again changes
    /// nothing, so every module's register function may run more than once; a name already taken
    /// by another type (or a type already named otherwise) is an error line and the first stays.
    template <class T>
    void add(std::string name);
    const ComponentType* find(std::string_view name) const;
    /// The type registered for the run-time type `type` (typeid of a complete type).
    const ComponentType* find(std::type_index type) const;
    /// The type registered as T, which may be only declared here.
    template <class T>
    const ComponentType* findDeclared() const {
        auto it = byDeclared_.find(declaredTypeKey<T>());
        return it == byDeclared_.end() ? nullptr : it->second;
    }
    /// Registered names, sorted, for "expected one of" error lines.
    std::vector<std::string> names() const;

private:
    /// True when `name` and `type` are both new; logs a clash of one with another registration.
    bool claim(const std::string& name, std::type_index type) const;

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
    std::map<std::type_index, ComponentType*> byDeclared_;
};

// ---- field codecs --------------------------------------------------------------------------

template <class T, class = void>
struct FieldCodec;  // no codec for this type: add a specialisation next to the type

template <>
struct FieldCodec<bool> {
    static constexpr const char* expected = "true or false";
    static bool read(const Json& j, bool& out, FieldReader& r);
    static void write(const bool& value, Json& out);
};
template <>
struct FieldCodec<int> {
    static constexpr const char* expected = "a whole number";
    static bool read(const Json& j, int& out, FieldReader& r);
    static void write(const int& value, Json& out);
};
template <>
struct FieldCodec<float> {
    static constexpr const char* expected = "a number";
    static bool read(const Json& j, float& out, FieldReader& r);
    static void write(const float& value, Json& out);
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* expected = "a text";
    static bool read(const Json& j, std::string& out, FieldReader& r);
    static void write(const std::string& value, Json& out);
};
template <>
struct FieldCodec<Vec2> {
    static constexpr const char* expected = "a list of 2 numbers";
    static bool read(const Json& j, Vec2& out, FieldReader& r);
    static void write(const Vec2& value, Json& out);
};
template <>
struct FieldCodec<Vec3> {
    static constexpr const char* expected = "a list of 3 numbers";
    static bool read(const Json& j, Vec3& out, FieldReader& r);
    static void write(const Vec3& value, Json& out);
};
template <>
struct FieldCodec<Color> {
    static constexpr const char* expected = "a colour name or a list of 3 or 4 numbers 0..1";
    static bool read(const Json& j, Color& out, FieldReader& r);
    static void write(const Color& value, Json& out);
};
template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr const char* expected = "an object path \"@Parent/Child\" or null";
    static bool read(const Json& j, Ref<SceneObject>& out, FieldReader& r);
    static void write(const Ref<SceneObject>& value, Json& out);
};
/// A reference to a component of a registered type. T may be only declared where the field is
/// described: the registry finds T by its declaration and casts to it, so a header declares the
/// components it refers to instead of including them.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* expected = "a component path \"@Object:Type\" or null";
    static bool read(const Json& j, Ref<T>& out, FieldReader& r) {
        if (jsonIsNull(j)) {
            out.reset();
            return true;
        }
        const ComponentType* type = ComponentRegistry::global().findDeclared<T>();
        const std::string* path = jsonText(j);
        if (path == nullptr || type == nullptr) {
            r.fail(expected);
            return false;
        }
        Component* c = r.component(*path, *type);
        if (c == nullptr) return false;
        out = Ref<T>::adopt(static_cast<T*>(type->cast(*c)), *c);
        return true;
    }
    static void write(const Ref<T>& value, Json& out) {
        const ComponentType* type = ComponentRegistry::global().findDeclared<T>();
        const Living* target = value.living();
        if (target == nullptr || type == nullptr) return jsonSetNull(out);
        jsonSetText(out, "@" + static_cast<const Component*>(target)->object().path() + ":" + type->name);
    }
};
template <>
struct FieldCodec<BindingList> {
    static constexpr const char* expected = "a list of calls {\"target\": \"@Object:Type\", \"op\": \"Name\"}";
    static bool read(const Json& j, BindingList& out, FieldReader& r);
};
template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* expected = "a list";
    static bool read(const Json& j, std::vector<T>& out, FieldReader& r) {
        if (!jsonIsList(j)) {
            r.fail(std::string("a list of ") + FieldCodec<T>::expected);
            return false;
        }
        std::vector<T> values(jsonSize(j));
        bool ok = true;
        for (size_t i = 0; i < values.size(); ++i) ok = FieldCodec<T>::read(jsonAt(j, i), values[i], r) && ok;
        if (ok) out = std::move(values);
        return ok;
    }
    static void write(const std::vector<T>& values, Json& out)
        requires requires(const T& v, Json& o) { FieldCodec<T>::write(v, o); }
    {
        jsonSetList(out);
        for (const T& v : values) FieldCodec<T>::write(v, jsonAppend(out));
    }
};

/// Reads an enum from its name; `names` pairs each name with its value.
template <class E>
struct EnumNames {
    std::vector<std::pair<std::string, E>> names;
};

// ---- schema builder ------------------------------------------------------------------------

template <class C>
class Schema {
    /// A type with a public `fieldsChanged()` hears of every field a scene file or script writes
    /// into it (a collider tells its physics world).
    static void fieldWritten(C& c) {
        if constexpr (requires { c.fieldsChanged(); }) c.fieldsChanged();
    }

public:
    explicit Schema(ComponentType& type) : type_(type) {}

    template <class V>
    Schema& field(std::string name, V C::*member) {
        std::function<void(const Component&, Json&)> write;
        if constexpr (requires(const V& v, Json& out) { FieldCodec<V>::write(v, out); })
            write = [member](const Component& c, Json& out) {
                FieldCodec<V>::write(static_cast<const C&>(c).*member, out);
            };
        type_.fields.push_back({std::move(name), FieldCodec<V>::expected,
                                [member](Component& c, const Json& j, FieldReader& r) {
                                    const bool read = FieldCodec<V>::read(j, static_cast<C&>(c).*member, r);
                                    if (read) fieldWritten(static_cast<C&>(c));
                                    return read;
                                },
                                std::move(write)});
        return *this;
    }

    /// A whole-number field that takes only `least` to `most` (a count that sizes what is made).
    Schema& field(std::string name, int C::*member, int least, int most) {
        const std::string expected = "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
        type_.fields.push_back({std::move(name), expected,
                                [member, least, most, expected](Component& c, const Json& j, FieldReader& r) {
                                    const std::optional<int> v = jsonInt32(j);
                                    if (!v || *v < least || *v > most) {
                                        r.fail(expected);
                                        return false;
                                    }
                                    static_cast<C&>(c).*member = *v;
                                    fieldWritten(static_cast<C&>(c));
                                    return true;
                                },
                                [member](const Component& c, Json& out) { FieldCodec<int>::write(static_cast<const C&>(c).*member, out); }});
        return *this;
    }

    template <class E>
    Schema& field(std::string name, E C::*member, EnumNames<E> names) {
        std::string expected = "one of";
        for (auto& [n, v] : names.names) expected += " \"" + n + "\"";
        type_.fields.push_back({std::move(name), expected,
                                [member, names, expected](Component& c, const Json& j, FieldReader& r) {
                                    if (const std::string* text = jsonText(j))
                                        for (auto& [n, v] : names.names)
                                            if (n == *text) {
                                                static_cast<C&>(c).*member = v;
                                                fieldWritten(static_cast<C&>(c));
                                                return true;
                                            }
                                    r.fail(expected);
                                    return false;
                                },
                                [member, names](const Component& c, Json& out) {
                                    for (auto& [n, v] : names.names)
                                        if (v == static_cast<const C&>(c).*member) return jsonSetText(out, n);
                                    jsonSetNull(out);
                                }});
        return *this;
    }

    template <class Base>
    Schema& op(std::string name, void (Base::*fn)()) {
        return add(std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<C&>(c).*fn)(); });
    }
    template <class Base>
    Schema& op(std::string name, void (Base::*fn)(int)) {
        return add(std::move(name), ArgKind::Int,
                   [fn](Component& c, const Arg& a) { (static_cast<C&>(c).*fn)(std::get<int>(a)); });
    }
    template <class Base>
    Schema& op(std::string name, void (Base::*fn)(float)) {
        return add(std::move(name), ArgKind::Float,
                   [fn](Component& c, const Arg& a) { (static_cast<C&>(c).*fn)(std::get<float>(a)); });
    }
    template <class Base>
    Schema& op(std::string name, void (Base::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::Text,
                   [fn](Component& c, const Arg& a) { (static_cast<C&>(c).*fn)(std::get<std::string>(a)); });
    }
    template <class Base>
    Schema& op(std::string name, void (Base::*fn)(SceneObject&)) {
        return add(std::move(name), ArgKind::Object, [fn](Component& c, const Arg& a) {
            (static_cast<C&>(c).*fn)(*std::get<Ref<SceneObject>>(a));
        });
    }

private:
    Schema& add(std::string name, ArgKind kind, std::function<void(Component&, const Arg&)> call) {
        type_.operations.push_back({std::move(name), kind, std::move(call)});
        return *this;
    }
    ComponentType& type_;
};

template <class T>
void ComponentRegistry::add(std::string name) {
    if (!claim(name, std::type_index(typeid(T)))) return;
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->type = std::type_index(typeid(T));
    type->declared = declaredTypeKey<T>();
    type->make = [] { return std::make_shared<T>(); };
    type->cast = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    type->frameHooks = frameHooksOf<T>();
    Schema<T> schema(*type);
    T::describe(schema);
    byType_[type->type] = type.get();
    byDeclared_[type->declared] = type.get();
    byName_[std::move(name)] = std::move(type);
}

}  // namespace sky
