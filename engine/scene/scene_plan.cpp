// Step 1 of loading: the file's JSON becomes a flat list of planned objects, prefabs expanded.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/scene/scene_file.h"
#include "engine/core/file_text.h"
#include "engine/scene/json_file.h"
#include "engine/scene/internal/scene_paths.h"

namespace sky {
namespace {

// For plain objects and overrides these lists just feed the error text; what is accepted is
// decided by objectKey() and the branches around it. For instances, kInstanceKeys is itself the
// check, and instance() ignores the result of objectKey(). A new common key therefore belongs in
// objectKey() as well as in all three lists: listed but not handled, it would pass on an instance
// without any effect or error.
const std::vector<std::string> kObjectKeys = {"name",     "tag",   "layer",      "shown",   "position",
                                              "rotation", "scale", "components", "children"};
const std::vector<std::string> kInstanceKeys = {"prefab",   "name",     "tag",   "layer",    "shown",
                                                "position", "rotation", "scale", "overrides"};
// No "children" here: an override changes objects that the prefab already has and cannot add any.
const std::vector<std::string> kOverrideKeys = {"name",     "tag",   "layer",     "shown",
                                                "position", "rotation", "scale", "components"};
constexpr const char* kNameExpected = "a name (a text without '/' or ':')";

// Lets the field codecs check plain values (a layer, a position) before any scene exists.
class ValueReader final : public FieldReader {
public:
    // Keeps references to all four arguments, so a reader must not outlive the call that made it;
    // readValue() uses it as a local.
    ValueReader(SceneErrors& errors, const std::string& file, const std::string& pointer, const Json& value)
        : errors_(errors), file_(file), pointer_(pointer), value_(value) {}

    void fail(const std::string& expected) override { errors_.add(file_, pointer_, expectedFound(expected, value_)); }
    // There is no scene to look an object up in during planning, so a codec that asks for one gets
    // an error line and nullptr. The same holds for components and bindings below.
    SceneObject* object(const std::string&) override {
        fail("a plain value");
        return nullptr;
    }
    Component* component(const std::string&, const ComponentType&) override {
        fail("a plain value");
        return nullptr;
    }
    bool binding(const Json&, Binding&) override {
        fail("a plain value");
        return false;
    }
    std::string contentDir() const override { return {}; }

private:
    SceneErrors& errors_;
    const std::string& file_;
    const std::string& pointer_;
    const Json& value_;
};

// Picks the codec from the type of `out`, so a bool, a text and a Vec3 are checked by the same
// codecs as component fields. Faults reach `errors` through ValueReader::fail(), which is why
// callers here can ignore the returned bool.
template <class T>
bool readValue(const Json& value, T& out, SceneErrors& errors, const std::string& file, const std::string& pointer) {
    ValueReader reader(errors, file, pointer, value);
    return FieldCodec<T>::read(value, out, reader);
}

std::string unknownKey(const std::string& key, const std::vector<std::string>& keys) {
    return "expected one of the keys " + joinNames(keys) + ", found " + quotedWithSuggestion(key, keys);
}

// "enabled" is put in front because setFields() accepts it although it is not in `type.fields`;
// without it a typo such as "enabeld" could not be matched to it.
std::vector<std::string> fieldNames(const ComponentType& type) {
    std::vector<std::string> names = {"enabled"};
    for (const auto& f : type.fields) names.push_back(f.name);
    return names;
}

// Walks the JSON depth first and appends to plan_.objects. scene() hands each list item to
// entry(), which goes to plainObject() or instance(); both come back to entry(), for children and
// for the root of a prefab file. An instance is first planned as its prefab says, then changed in
// place by its own keys and overrides. Most faults are recorded and the walk goes on, so one pass
// can report many. Depth, cycle and count limits end the recursion. The prefab cache and the
// counters belong to one plan, so use a new Planner for each.
class Planner {
public:
    explicit Planner(ScenePlan& plan) : plan_(plan) {}

    // Unknown keys are reported without stopping, so the objects are still checked in the same
    // pass. A document without "objects" gives an empty plan and no error.
    void scene(const Json& doc) {
        const std::string& file = plan_.file;
        if (!doc.is_object()) {
            plan_.errors.add(file, "", expectedFound("an object {\"objects\": [...]}", doc));
            return;
        }
        for (const auto& [key, value] : doc.items()) {
            if (key != "objects") {
                plan_.errors.add(file, pointerStep(key), unknownKey(key, {"objects"}));
                continue;
            }
            if (!value.is_array()) {
                plan_.errors.add(file, "/objects", expectedFound("a list of objects", value));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i)
                entry(value[i], file, "/objects" + pointerStep(i), -1, -1, false);
        }
    }

private:
    // One entry of "objects" or "children", or the object of a prefab file: a plain object or an
    // instance of a prefab. Returns its index, or -1 when nothing could be planned.
    int entry(const Json& e, const std::string& file, const std::string& ptr, int parent, int relativeRoot,
              bool prefabRoot) {
        // This test comes first because the `contains` calls further on answer false for a value
        // that is not an object, and would lead to a misleading message about a missing name.
        if (!e.is_object()) {
            plan_.errors.add(file, ptr, expectedFound("an object {\"name\": ...}", e));
            return -1;
        }
        // After the limit error the loops over lists still run to their end, but each remaining
        // entry stops here without another line.
        if (tooMany_) return -1;
        // depth_ is 0 for a top-level entry, so 64 nested levels pass (depth_ 0 to 63) and the
        // 65th is refused. An instance entry takes one level and the root object of its prefab
        // file takes another.
        if (depth_ >= kMaxObjectDepth) {
            plan_.errors.add(file, ptr,
                             "expected objects nested at most " + std::to_string(kMaxObjectDepth) +
                                 " deep (children and prefab instances)");
            return -1;
        }
        // No return may be put between this and the decrement, or later siblings would be measured
        // as deeper than they are.
        ++depth_;
        const int index = e.contains("prefab") ? instance(e, file, ptr, parent)
                                               : plainObject(e, file, ptr, parent, relativeRoot, prefabRoot);
        --depth_;
        return index;
    }

    int plainObject(const Json& e, const std::string& file, const std::string& ptr, int parent, int relativeRoot,
                    bool prefabRoot) {
        // Checked before appending: the 100000th object is still planned, the next one is refused.
        if (plan_.objects.size() >= static_cast<size_t>(kMaxSceneObjects)) {
            // Said once; planning stops here, so a file that multiplies objects costs no more.
            plan_.errors.add(file, ptr,
                             "expected at most " + std::to_string(kMaxSceneObjects) +
                                 " objects in a scene (prefab instances counted with all their objects)");
            tooMany_ = true;
            return -1;
        }
        // The index is taken before any child is planned, which gives the pre-order that ScenePlan
        // promises. Objects are passed around by index because emplace_back may move the whole
        // vector and leave references dangling.
        const int index = static_cast<int>(plan_.objects.size());
        plan_.objects.emplace_back();
        plan_.objects.back().parent = parent;
        if (parent >= 0) object(parent).children.push_back(index);
        // "@./" in a prefab's fields starts from the root of that prefab. The root sets itself as
        // the start and hands it down to its children; objects written directly in a scene file
        // keep the -1 they were given.
        const int relative = prefabRoot ? index : relativeRoot;
        // A missing name is recorded but the object is still planned, so faults in its components
        // and children show up in the same pass. This also applies to the root in a prefab file,
        // even when the instance supplies a name.
        if (!e.contains("name")) plan_.errors.add(file, ptr, expectedFound("an object with a \"name\"", e));
        for (const auto& [key, value] : e.items()) {
            const std::string at = ptr + pointerStep(key);
            // objectKey() does the work inside this condition: true means the key was one of the
            // common ones and has been dealt with, with or without an error. "children" is skipped
            // here and handled after the loop.
            if (key == "children" || objectKey(key, value, file, at, index)) continue;
            if (key == "components") {
                if (!value.is_array()) {
                    plan_.errors.add(file, at, expectedFound("a list of components", value));
                    continue;
                }
                for (size_t i = 0; i < value.size(); ++i) component(value[i], file, at + pointerStep(i), index, relative);
            } else {
                plan_.errors.add(file, at, unknownKey(key, kObjectKeys));
            }
        }
        // Children last: their error lines name paths through this object, which needs its name.
        if (e.contains("children")) {
            const Json& children = e["children"];
            const std::string at = ptr + "/children";
            if (!children.is_array()) {
                plan_.errors.add(file, at, expectedFound("a list of objects", children));
                return index;
            }
            for (size_t i = 0; i < children.size(); ++i) entry(children[i], file, at + pointerStep(i), index, relative, false);
        }
        return index;
    }

    // Unknown keys do not stop the expansion. It gives up with -1 when the prefab is not a text,
    // contains itself, cannot be loaded, or yields no root object.
    int instance(const Json& e, const std::string& file, const std::string& ptr, int parent) {
        for (const auto& [key, value] : e.items())
            if (std::find(kInstanceKeys.begin(), kInstanceKeys.end(), key) == kInstanceKeys.end())
                plan_.errors.add(file, ptr + pointerStep(key), unknownKey(key, kInstanceKeys));
        const std::string at = ptr + "/prefab";
        const Json& name = e["prefab"];
        if (!name.is_string()) {
            plan_.errors.add(file, at, expectedFound("a prefab file \"prefabs/name.json\"", name));
            return -1;
        }
        // The normalised path is the key for both cycle detection and the cache, so
        // "prefabs/./door.json" and "prefabs/door.json" count as one prefab. Without this a cycle
        // spelled in two ways would go round further before being noticed, and a file could be
        // parsed twice.
        const std::string prefab = std::filesystem::path(name.get<std::string>()).lexically_normal().generic_string();
        // Looks at the prefabs being expanded right now, not at all those loaded so far: two doors
        // side by side are fine, a door inside itself is not. For a prefab a that holds b that
        // holds a, the line shows "a -> b -> a".
        if (std::find(stack_.begin(), stack_.end(), prefab) != stack_.end()) {
            std::string chain;
            for (const auto& p : stack_) chain += p + " -> ";
            plan_.errors.add(file, at,
                             "expected a prefab that does not contain itself, found " + describeJson(name) +
                                 " (prefab cycle: " + chain + prefab + ")");
            return -1;
        }
        const std::string prefabFile = joinPath(plan_.contentDir, prefab);
        const Json* doc = loadPrefab(prefab, prefabFile, file, at, name);
        if (doc == nullptr) return -1;

        // The prefab stays on the stack just while its own content is planned. The pointer
        // restarts at the empty text because error lines inside now name the prefab file, and
        // `parent` is passed on so that the prefab's root hangs directly where the instance was
        // written.
        stack_.push_back(prefab);
        const int root = entry(*doc, prefabFile, "", parent, -1, true);
        stack_.pop_back();
        if (root < 0) return -1;
        // The instance's own keys go over what the prefab gave its root, and the overrides come
        // after them. With "layer": 3 on the instance and "layer": 5 under the override path "",
        // the root ends up on layer 5.
        for (const auto& [key, value] : e.items())
            if (key != "prefab" && key != "overrides") objectKey(key, value, file, ptr + pointerStep(key), root);
        if (e.contains("overrides")) overrides(e["overrides"], file, ptr + "/overrides", root);
        return root;
    }

    // Parsed once per load however many instances there are; nullptr (with an error) when the
    // file cannot be read or parsed.
    const Json* loadPrefab(const std::string& prefab, const std::string& prefabFile, const std::string& file,
                           const std::string& at, const Json& name) {
        // A null entry is a remembered failure: later instances of a broken prefab return nullptr
        // without repeating the error.
        auto it = prefabs_.find(prefab);
        if (it != prefabs_.end()) return it->second.get();
        std::unique_ptr<Json> doc;
        std::string text, why;
        // A file that cannot be read is reported at the instance's "prefab" key, since that is
        // where the wrong name was written. Syntax errors are reported by parseJsonText() under
        // the prefab file itself.
        if (!readWholeFile(prefabFile, kMaxContentFileBytes, text, why)) {
            plan_.errors.add(file, at,
                             "expected a prefab file, found " + describeJson(name) + " (" + shortened(prefabFile) + " " + why + ")");
        } else {
            doc = std::make_unique<Json>();
            if (!parseJsonText(text, prefabFile, *doc, plan_.errors)) doc.reset();
        }
        // The cache owns the document. Callers may keep the raw pointer while nested prefabs are
        // added, because the map holds each document through a unique_ptr and growing it does not
        // move them.
        return (prefabs_[prefab] = std::move(doc)).get();
    }

    void overrides(const Json& list, const std::string& file, const std::string& ptr, int root) {
        if (!list.is_object()) {
            plan_.errors.add(file, ptr, expectedFound("an object of child paths (\"\" for the root) to overrides", list));
            return;
        }
        // Resolve every path first: an override that renames an object must not break the others.
        std::vector<std::pair<int, const Json*>> targets;
        // Runs parallel to `targets`: pointers[t] tells where the override for targets[t] was
        // written. Rejected paths are added to neither.
        std::vector<std::string> pointers;
        for (const auto& [path, value] : list.items()) {
            const std::string at = ptr + pointerStep(path);
            // Overriding needs exactly one match; no match or several become an error with the
            // reason from `match.why`. Given overrides for "Arm" (renaming it to "Limb") and for
            // "Arm/Hand", both paths are looked up while the name is still "Arm".
            const PathMatch match = matchPath(plan_.objects, root, path);
            if (!match.unique()) {
                plan_.errors.add(file, at,
                                 "expected a path inside the prefab instance, found " + shortName(std::string(path)) + " (" +
                                     match.why + ")");
                continue;
            }
            targets.emplace_back(match.found.front(), &value);
            pointers.push_back(at);
        }
        for (size_t t = 0; t < targets.size(); ++t) {
            const auto [target, value] = targets[t];
            const std::string& at = pointers[t];
            if (!value->is_object()) {
                plan_.errors.add(file, at, expectedFound("an object of keys to change", *value));
                continue;
            }
            for (const auto& [key, v] : value->items()) {
                const std::string keyAt = at + pointerStep(key);
                if (objectKey(key, v, file, keyAt, target)) continue;
                if (key == "components")
                    componentOverrides(v, file, keyAt, target, root);
                else
                    plan_.errors.add(file, keyAt, unknownKey(key, kOverrideKeys));
            }
        }
    }

    void componentOverrides(const Json& list, const std::string& file, const std::string& ptr, int target, int root) {
        if (!list.is_object()) {
            plan_.errors.add(file, ptr, expectedFound("an object of component types to field values", list));
            return;
        }
        // Collected once for the error lines; the loop changes fields and enabled flags but never
        // the set of components.
        std::vector<std::string> present;
        for (const auto& c : object(target).components) present.push_back(c.type->name);
        for (const auto& [typeName, fields] : list.items()) {
            const std::string at = ptr + pointerStep(typeName);
            auto& comps = object(target).components;
            const std::string& wanted = typeName;  // named again: clang 14 cannot capture a structured binding
            // Takes the first component of that type in the planned order, so with two of one type
            // the second cannot be reached by an override.
            auto it = std::find_if(comps.begin(), comps.end(), [&](const ComponentPlan& c) { return c.type->name == wanted; });
            if (it == comps.end()) {
                plan_.errors.add(file, at,
                                 "expected a component type that \"" + planPath(plan_.objects, target) + "\" has (" +
                                     joinNames(present) + "), found " + quotedWithSuggestion(typeName, present));
                continue;
            }
            if (!fields.is_object()) {
                plan_.errors.add(file, at, expectedFound("an object of field values", fields));
                continue;
            }
            // `root` makes "@./" in an overriding value start from the root of this instance,
            // while `file` and `at` make error lines point to the override and not to the prefab.
            setFields(*it, fields, file, at, root, false);
        }
    }

    // Without a known type there are no field names to check against, so those faults skip the
    // component. A bad field does not: the component is added all the same, and the recorded error
    // keeps the plan from being ok().
    void component(const Json& c, const std::string& file, const std::string& ptr, int index, int relativeRoot) {
        if (!c.is_object()) {
            plan_.errors.add(file, ptr, expectedFound("a component {\"type\": \"Name\", ...}", c));
            return;
        }
        if (!c.contains("type")) {
            plan_.errors.add(file, ptr, expectedFound("a component with a \"type\"", c));
            return;
        }
        const Json& typeName = c["type"];
        if (!typeName.is_string()) {
            plan_.errors.add(file, ptr + "/type", expectedFound("a component type name", typeName));
            return;
        }
        const auto& registry = ComponentRegistry::global();
        const ComponentType* type = registry.find(typeName.get<std::string>());
        if (type == nullptr) {
            plan_.errors.add(file, ptr + "/type",
                             "expected a registered component type, found " +
                                 quotedWithSuggestion(typeName.get<std::string>(), registry.names()));
            return;
        }
        ComponentPlan planned;
        planned.type = type;
        planned.file = file;
        planned.pointer = ptr;
        setFields(planned, c, file, ptr, relativeRoot, true);
        object(index).components.push_back(std::move(planned));
    }

    // The "enabled" key and the field values of a component entry (with its "type") or override.
    void setFields(ComponentPlan& c, const Json& values, const std::string& file, const std::string& ptr,
                   int relativeRoot, bool isEntry) {
        for (const auto& [key, value] : values.items()) {
            const std::string at = ptr + pointerStep(key);
            // "type" has already been used by component(). In an override it is not special and
            // falls through to the field lookup, so an override cannot change a component's type
            // that way.
            if (key == "type" && isEntry) continue;
            if (key == "enabled") {
                readValue(value, c.enabled, plan_.errors, file, at);
                continue;
            }
            const FieldInfo* field = c.type->field(key);
            if (field == nullptr) {
                const auto names = fieldNames(*c.type);
                // The count includes "enabled", so a type with 11 fields gets its names listed and
                // one with 12 does not. The typo suggestion works from the full list either way.
                constexpr size_t kListed = 12;
                const std::string listed = names.size() <= kListed ? " (" + joinNames(names) + ")" : "";
                plan_.errors.add(file, at,
                                 "expected a field of " + c.type->name + listed + ", found " +
                                     quotedWithSuggestion(key, names));
                continue;
            }
            // Copies the JSON value, file and pointer: the plan outlives the parsed documents,
            // which go away with the Planner or at the end of the planning call.
            FieldPlan planned{field, value, file, at, relativeRoot};
            // An override finds the field the prefab already set and replaces the whole plan for
            // it, including its origin and "@./" root. It keeps its place in the list, so the
            // order in which fields are set stays that of the prefab; a field not set before goes
            // to the end.
            auto same = std::find_if(c.fields.begin(), c.fields.end(), [&](const FieldPlan& f) { return f.field == field; });
            if (same != c.fields.end())
                *same = std::move(planned);
            else
                c.fields.push_back(std::move(planned));
        }
    }

    // The keys every object has (name, tag, layer, shown, transform); false for any other key.
    bool objectKey(const std::string& key, const Json& value, const std::string& file, const std::string& at, int index) {
        ObjectPlan& o = object(index);
        auto& errors = plan_.errors;
        if (key == "name") {
            // The type test must stay first: get<std::string>() throws on a value that is not a
            // text.
            const bool ok = value.is_string() && !value.get<std::string>().empty() &&
                            value.get<std::string>().find_first_of("/:") == std::string::npos;
            if (ok)
                o.name = value.get<std::string>();
            else
                errors.add(file, at, expectedFound(kNameExpected, value));
        } else if (key == "tag") {
            readValue(value, o.tag, errors, file, at);
        } else if (key == "layer") {
            // The optional is tested before it is read; a value that is no 32-bit integer fails in
            // the same way as 32 or -1.
            if (const auto layer = jsonInt32(value); layer && *layer >= 0 && *layer <= 31)
                o.layer = *layer;
            else
                errors.add(file, at, expectedFound("a layer number 0..31", value));
        } else if (key == "shown") {
            readValue(value, o.shown, errors, file, at);
        } else if (key == "position") {
            readValue(value, o.position, errors, file, at);
        } else if (key == "rotation") {
            readValue(value, o.rotation, errors, file, at);
        } else if (key == "scale") {
            readValue(value, o.scale, errors, file, at);
        } else {
            return false;
        }
        return true;
    }

    // The reference is good until the next object is appended; fetch it again after any call that
    // may reach entry().
    ObjectPlan& object(int index) { return plan_.objects[static_cast<size_t>(index)]; }

    ScenePlan& plan_;
    std::map<std::string, std::unique_ptr<Json>> prefabs_;  // by normalised path; null when unusable
    std::vector<std::string> stack_;                         // prefabs being expanded, outermost first
    int depth_ = 0;                                          // objects being planned, outermost first
    bool tooMany_ = false;                                   // kMaxSceneObjects reached: nothing more is planned
};

ScenePlan makePlan(const std::string& contentDir, const std::string& file) {
    ScenePlan plan;
    plan.file = file;
    plan.contentDir = contentDir;
    return plan;
}

}  // namespace

// On a read or parse failure the plan comes back without objects and with its errors, so callers
// must look at ok(). Progress then stays at the last step reached; it is reported on the calling
// thread, which may not be the main one.
ScenePlan planSceneFile(const std::string& contentDir, const std::string& file,
                        const std::function<void(float)>& progress) {
    auto report = [&](float p) {
        if (progress) progress(p);
    };
    // Here error lines carry the joined path, for example "content/scenes/menu.json", whereas
    // planSceneText() uses its name as given.
    ScenePlan plan = makePlan(contentDir, joinPath(contentDir, file));
    std::string text;
    if (!readTextFile(plan.file, text, plan.errors)) return plan;
    report(0.2f);
    Json doc;
    if (!parseJsonText(text, plan.file, doc, plan.errors)) return plan;
    report(0.5f);
    Planner(plan).scene(doc);
    report(0.9f);
    return plan;
}

// `contentDir` matters even though the scene text is in memory: prefabs named in it are still read
// from that folder.
ScenePlan planSceneText(const std::string& contentDir, const std::string& file, const std::string& text) {
    ScenePlan plan = makePlan(contentDir, file);
    Json doc;
    if (parseJsonText(text, plan.file, doc, plan.errors)) Planner(plan).scene(doc);
    return plan;
}

}  // namespace sky
