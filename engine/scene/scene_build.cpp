// Step 2 of loading: the planned objects become a scene, and every field is read.
#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/internal/scene_paths.h"

namespace sky {
namespace {

// A call must have "target" and "op" and may have "arg"; binding() refuses any other key and
// offers the closest of these as a suggestion.
const std::vector<std::string> kCallKeys = {"target", "op", "arg"};

// The JSON pointer of every object inside a field's value, relative to the value, so that each
// call of a long call list finds its place at once (a search per call would make loading
// quadratic in the list's length).
void indexObjects(const Json& value, const std::string& pointer, std::unordered_map<const Json*, std::string>& out) {
    // The map is keyed by the address of each node, so it serves only as long as `value` is
    // neither changed nor moved.
    if (value.is_object()) {
        // Only objects are entered, because a call is an object; lists are just walked through.
        // For the value [{...}, {...}] the two calls get "/0" and "/1", while a single call that
        // is the whole value gets "".
        out.emplace(&value, pointer);
        for (const auto& [key, child] : value.items())
            if (child.is_structured()) indexObjects(child, pointer + pointerStep(key), out);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            if (value[i].is_structured()) indexObjects(value[i], pointer + pointerStep(i), out);
    }
}

std::vector<std::string> typeNames(const SceneObject& o) {
    std::vector<std::string> names;
    for (const auto& c : o.components()) names.push_back(c->typeName());
    return names;
}

std::vector<std::string> operationNames(const ComponentType& type) {
    std::vector<std::string> names;
    for (const auto& op : type.operations) names.push_back(op.name);
    return names;
}

// "@Path" or "@Path:Type", split. Names never hold ':' (the plan refuses them).
struct Reference {
    // The path is kept without its '@'; the type stays empty when the text has no ':'.
    std::string path;
    std::string type;
};

// The reader handed to each field's codec. read() remembers the field in current_ and passes the
// builder itself to the codec, which calls back into object(), component(), binding() or fail() to
// resolve references and report faults. These callbacks take file, pointer and relative root from
// current_, so they work only while read() runs. The plan, the made objects and the error list are
// held by reference and must outlive the builder, and made[i] must belong to plan.objects[i].
class Builder final : public FieldReader {
public:
    Builder(const ScenePlan& plan, const std::vector<SceneObject*>& made, SceneErrors& errors)
        : plan_(plan), made_(made), errors_(errors) {}

    void read(Component& c, const FieldPlan& f) {
        current_ = &f;
        // count() goes on rising after kMaxLines lines are stored, so a new fault is noticed here
        // even when its line is not kept for the report.
        const int before = errors_.count();
        bool ok = false;
        try {
            ok = f.field->read(c, f.value, *this);
        } catch (const std::exception& e) {
            // An exception from a codec becomes an error line for this one field, so the fields
            // after it are still read and checked in the same pass.
            errors_.add(f.file, f.pointer, expectedFound(f.field->expected, f.value) + " (" + e.what() + ")");
        }
        // A codec that refuses a value without saying why still gets a line.
        if (!ok && errors_.count() == before) fail(f.field->expected);
    }

    // Reports the whole value of the field at the field's own pointer, even if the codec stumbled
    // over a part deep inside it.
    void fail(const std::string& expected) override {
        errors_.add(current_->file, current_->pointer, expectedFound(expected, current_->value));
    }

    SceneObject* object(const std::string& text) override { return objectAt(text, current_->pointer); }

    // Without a ':' the first component that is an instance of `type` is taken. With one, named()
    // picks the component by the written type, and the result must then also be an instance of
    // `type`.
    Component* component(const std::string& text, const ComponentType& type) override {
        const std::string& pointer = current_->pointer;
        Reference ref;
        SceneObject* o = target(text, pointer, ref);
        if (o == nullptr) return nullptr;
        if (ref.type.empty()) {
            for (const auto& c : o->components())
                if (type.isInstance(*c)) return c.get();
            addError(pointer, "expected a path to an object with a " + type.name + " (\"" + o->path() + "\" has " +
                                  joinNames(typeNames(*o)) + "), found " + shortName(text));
            return nullptr;
        }
        Component* c = named(*o, ref.type, text, pointer);
        // The written type may be registered and present on the object, yet not be the kind this
        // field wants. A null `c` has its error line already.
        if (c != nullptr && !type.isInstance(*c)) {
            addError(pointer, "expected a component that is a " + type.name + ", found " + shortName(text));
            return nullptr;
        }
        return c;
    }

    bool binding(const Json& call, Binding& out) override {
        // The index is built once per field and reused for every call in it, so a list of 1000
        // calls is walked once and not 1000 times. Comparing addresses is enough, since the plan's
        // fields stay where they are during the build.
        if (indexed_ != current_) {
            objectPointers_.clear();
            indexObjects(current_->value, "", objectPointers_);
            indexed_ = current_;
        }
        // A call that is not a node of the current value, such as a copy made by the codec, is
        // reported at the field's own pointer.
        const auto at = objectPointers_.find(&call);
        const std::string pointer = current_->pointer + (at == objectPointers_.end() ? "" : at->second);
        if (!call.is_object() || !call.contains("target") || !call.contains("op")) {
            addError(pointer, expectedFound("a call {\"target\": \"@Object:Type\", \"op\": \"Name\"}", call));
            return false;
        }
        // An unknown key does not stop the check, so that further faults of the same call are
        // reported in one go. A bad target or operation does end it, because the later checks
        // build on them.
        bool ok = true;
        for (const auto& [key, value] : call.items()) {
            if (std::find(kCallKeys.begin(), kCallKeys.end(), key) != kCallKeys.end()) continue;
            addError(pointer + pointerStep(key),
                     "expected one of the keys " + joinNames(kCallKeys) + ", found " + quotedWithSuggestion(key, kCallKeys));
            ok = false;
        }

        const Json& targetText = call["target"];
        const std::string targetAt = pointer + "/target";
        Reference ref;
        SceneObject* o = nullptr;
        // A call needs its component type spelled out, as the operation is looked up in that type;
        // "@Door" alone is refused here, though it is a valid object path elsewhere.
        if (!targetText.is_string() || !split(targetText.get<std::string>(), ref) || ref.type.empty()) {
            addError(targetAt, expectedFound("a component path \"@Object:Type\"", targetText));
            return false;
        }
        o = target(targetText.get<std::string>(), targetAt, ref);
        Component* c = o ? named(*o, ref.type, targetText.get<std::string>(), targetAt) : nullptr;
        if (c == nullptr) return false;
        // The lookup cannot fail: named() returns a component only after finding this same name in
        // the registry. The operations on offer are those of the written type, whatever more
        // specific type the component may have.
        const ComponentType* type = ComponentRegistry::global().find(ref.type);

        const Json& opName = call["op"];
        const OperationInfo* op = opName.is_string() ? type->operation(opName.get<std::string>()) : nullptr;
        if (op == nullptr) {
            const auto names = operationNames(*type);
            const std::string found = opName.is_string() ? quotedWithSuggestion(opName.get<std::string>(), names)
                                                         : describeJson(opName);
            addError(pointer + "/op",
                     "expected an operation of " + type->name + " (" + joinNames(names) + "), found " + found);
            return false;
        }

        // Without "arg" the call carries a default-constructed Arg, and no error is recorded,
        // whatever kind the operation takes.
        Arg arg;
        if (call.contains("arg") && !readArg(call["arg"], *type, *op, pointer + "/arg", arg)) ok = false;
        if (!ok) return false;
        // `out` is written only once all checks have passed, so a refused call leaves it as it
        // was.
        out.target = Ref<Component>(c);
        out.operation = op;
        out.arg = std::move(arg);
        return true;
    }

    std::string contentDir() const override { return plan_.contentDir; }

private:
    void addError(const std::string& pointer, const std::string& message) {
        errors_.add(current_->file, pointer, message);
    }

    // A case that accepts the value returns at once; one that breaks out of the switch ends in the
    // shared error line at the bottom, which names the expected kind and the operation.
    bool readArg(const Json& value, const ComponentType& type, const OperationInfo& op, const std::string& pointer,
                 Arg& out) {
        switch (op.arg) {
            case ArgKind::None:
                // Any written "arg" is refused for such an operation, even null.
                addError(pointer, expectedFound("no \"arg\" (" + type.name + "." + op.name + " takes none)", value));
                return false;
            case ArgKind::Int:
                if (const auto v = jsonInt32(value)) {
                    out = *v;
                    return true;
                }
                break;
            case ArgKind::Float:
                if (const auto v = jsonFloat(value)) {
                    out = *v;
                    return true;
                }
                break;
            case ArgKind::Text:
                if (value.is_string()) {
                    out = value.get<std::string>();
                    return true;
                }
                break;
            case ArgKind::Object:
                if (value.is_string()) {
                    SceneObject* o = objectAt(value.get<std::string>(), pointer);
                    // objectAt() has recorded the exact reason already; a break would add a second
                    // line for the same fault.
                    if (o == nullptr) return false;
                    out = Ref<SceneObject>(o);
                    return true;
                }
                break;
        }
        addError(pointer, expectedFound(std::string(argKindName(op.arg)) + " for " + type.name + "." + op.name, value));
        return false;
    }

    bool split(const std::string& text, Reference& out) const {
        // "@Menu/Title:Text" gives the path "Menu/Title" and the type "Text", and "@Menu" gives an
        // empty type. A lone "@", a text without '@' and a ':' with nothing after it ("@Menu:")
        // are refused.
        if (text.size() < 2 || text.front() != '@') return false;
        const std::string rest = text.substr(1);
        const auto colon = rest.find(':');
        out.path = rest.substr(0, colon);
        out.type = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        return colon == std::string::npos || !out.type.empty();
    }

    // The object a reference names; records an error and returns nullptr when it names none or several.
    SceneObject* target(const std::string& text, const std::string& pointer, Reference& ref) {
        if (!split(text, ref)) {
            addError(pointer, expectedFound("a path \"@Parent/Child\" or \"@Parent/Child:Type\"", Json(text)));
            return nullptr;
        }
        // -1 stays in place for absolute paths; a relative path replaces it with the index of its
        // prefab's root.
        int start = -1;
        std::string_view path = ref.path;
        if (path == "." || path.starts_with("./")) {
            start = current_->relativeRoot;
            if (start < 0) {
                addError(pointer, "expected an absolute path \"@Root/Child\", found " + shortName(text) +
                                      " (\"@./\" paths start at a prefab's root and work only inside prefabs)");
                return nullptr;
            }
            // "." becomes an empty path, which stands for the prefab's root itself, and "./Child"
            // becomes "Child". Only the view is shortened; ref.path keeps the written form.
            path.remove_prefix(path.size() == 1 ? 1 : 2);
        }
        // The search runs over the plan and not over the live scene, so a reference reaches only
        // objects of the same plan, never others that the scene already holds.
        const PathMatch match = matchPath(plan_.objects, start, path);
        if (!match.unique()) {
            addError(pointer, "expected a path that names one object, found " + shortName(text) + " (" + match.why + ")");
            return nullptr;
        }
        // The match is an index into plan_.objects, and made_ has the same order.
        return made_[static_cast<size_t>(match.found.front())];
    }

    // Resolves the path first and refuses a ":Type" suffix afterwards, so a path that leads
    // nowhere is reported as such, with or without a suffix.
    SceneObject* objectAt(const std::string& text, const std::string& pointer) {
        Reference ref;
        SceneObject* o = target(text, pointer, ref);
        if (o != nullptr && !ref.type.empty()) {
            addError(pointer, "expected an object path without a component type, found " + shortName(text));
            return nullptr;
        }
        return o;
    }

    // The first component on `o` of the registered type `typeName`.
    Component* named(SceneObject& o, const std::string& typeName, const std::string& text, const std::string& pointer) {
        const auto& registry = ComponentRegistry::global();
        const ComponentType* type = registry.find(typeName);
        if (type == nullptr) {
            addError(pointer, "expected a registered component type after ':', found " +
                                  quotedWithSuggestion(typeName, registry.names()) + " in " + shortName(text));
            return nullptr;
        }
        // The test is isInstance and not equality of names, so a component of a more specific type
        // also answers to this name.
        for (const auto& c : o.components())
            if (type->isInstance(*c)) return c.get();
        addError(pointer, "expected a component that \"" + o.path() + "\" has (" + joinNames(typeNames(o)) +
                              "), found " + shortName(text));
        return nullptr;
    }

    const ScenePlan& plan_;
    const std::vector<SceneObject*>& made_;
    SceneErrors& errors_;
    // Null until the first read(); the callbacks use it without a check.
    const FieldPlan* current_ = nullptr;
    const FieldPlan* indexed_ = nullptr;  // the field objectPointers_ was built for
    std::unordered_map<const Json*, std::string> objectPointers_;
};

}  // namespace

namespace {

// Makes the planned objects in `scene` (the plan's root objects under `parent`) and their
// components, then reads every field; returns the objects in plan order, or an empty list with
// `found` filled. The caller decides what happens to objects made before a fault.
std::vector<SceneObject*> makePlanned(Scene& scene, const ScenePlan& plan, SceneObject* parent, SceneErrors& found) {
    std::vector<SceneObject*> made;
    made.reserve(plan.objects.size());
    for (const auto& o : plan.objects) {
        // Parents come before their children in the plan, so made[o.parent] is already filled when
        // a child needs it.
        SceneObject& object = scene.create(o.name, o.parent < 0 ? parent : made[static_cast<size_t>(o.parent)]);
        object.setTag(o.tag);
        object.setLayer(o.layer);
        object.setShown(o.shown);
        object.setLocalPosition(o.position);
        object.setLocalEulerAngles(o.rotation);
        object.setLocalScale(o.scale);
        made.push_back(&object);
    }

    // Every component exists before any field is read, so references may point forward.
    std::vector<std::vector<Component*>> components(plan.objects.size());
    for (size_t i = 0; i < plan.objects.size(); ++i) {
        for (const auto& c : plan.objects[i].components) {
            try {
                Component& component = made[i]->attach(c.type->make());
                if (!c.enabled) component.setEnabled(false);
                components[i].push_back(&component);
            } catch (const std::exception& e) {
                found.add(c.file, c.pointer, "a " + c.type->name + " could not be made (" + e.what() + ")");
                // The empty slot keeps components[i][k] in step with the k-th planned component;
                // without it the fields of later components would be read into the wrong ones.
                components[i].push_back(nullptr);
            }
        }
    }

    Builder builder(plan, made, found);
    for (size_t i = 0; i < plan.objects.size(); ++i) {
        const auto& planned = plan.objects[i].components;
        for (size_t k = 0; k < planned.size(); ++k)
            if (components[i][k] != nullptr)
                for (const auto& f : planned[k].fields) builder.read(*components[i][k], f);
    }
    // The list is complete even if faults were recorded. Callers judge success by `found`, and
    // instantiatePlan() needs the list to take the objects away again.
    return made;
}

}  // namespace

// Nothing reaches the engine's current scene here: the new scene belongs to this function until it
// is returned, and an early return destroys it with all that was built.
std::unique_ptr<Scene> buildScene(Engine& engine, const ScenePlan& plan, std::string name,
                                  std::vector<std::string>& errors) {
    if (!plan.ok()) {
        errors = plan.errors.lines();
        return nullptr;
    }
    SceneErrors found;
    auto scene = std::make_unique<Scene>(engine, std::move(name));
    // Must come before the first object is made, so that the whole build happens in a scene marked
    // as loading.
    scene->beginLoading();
    makePlanned(*scene, plan, nullptr, found);
    if (!found.empty()) {
        errors = found.lines();
        return nullptr;
    }
    errors.clear();
    return scene;
}

// Unlike buildScene(), this works directly in a scene that already exists, so a failed build has
// to be undone by hand. An empty plan also returns an empty list; only `errors` tells that from a
// failure.
std::vector<SceneObject*> instantiatePlan(Scene& scene, const ScenePlan& plan, SceneObject* parent,
                                          std::vector<std::string>& errors) {
    if (!plan.ok()) {
        errors = plan.errors.lines();
        return {};
    }
    SceneErrors found;
    std::vector<SceneObject*> made = makePlanned(scene, plan, parent, found);
    if (!found.empty()) {
        // destroy() is called just on the plan's roots, which are the made objects sitting
        // directly under `parent`; with a null `parent` those are the scene roots.
        for (SceneObject* o : made)
            if (o->parent() == parent) o->destroy();
        errors = found.lines();
        return {};
    }
    errors.clear();
    return made;
}

// Takes over the scene. Null stands for a failed build, which is why buildScene() and this
// function can be called one after the other without a check between them.
bool installBuiltScene(Engine& engine, std::unique_ptr<Scene> scene, const std::string& name,
                       const std::string& file, const std::vector<std::string>& errors) {
    if (scene == nullptr) {
        for (const auto& line : errors) Log::error(line);
        Log::error("scene \"" + name + "\" (" + file + ") was not loaded; the current scene goes on");
        return false;
    }
    engine.installScene(std::move(scene));
    // `scene` has been moved from, so the new scene is reached through the engine, and it has to
    // be installed before that.
    engine.scene().activate();
    return true;
}

std::vector<std::string> loadScene(Engine& engine, const ScenePlan& plan, std::string name) {
    std::vector<std::string> errors;
    // `name` is copied and not moved, since the log line of a failed load needs it again.
    auto scene = buildScene(engine, plan, name, errors);
    installBuiltScene(engine, std::move(scene), name, plan.file, errors);
    return errors;
}

}  // namespace sky
