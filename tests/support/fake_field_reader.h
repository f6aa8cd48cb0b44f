/*
 * Resolves textual references against a live scene, so a codec can be run without loading a file.
 * Lookups build on each other: a binding resolves its component, which resolves its object, and
 * the innermost step that misses records the failure. Callers therefore get null or false and find
 * the reason in the shared list, which keeps growing across reads on the same reader.
 */
#pragma once
// A FieldReader over a scene built in code, for tests of field codecs. Paths are "@Root/Child"
// from the scene root or "@./Child" from `self`; components are named "@Path:Type". Failures are
// collected in `failures` instead of stopping a load.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/schema.h"

namespace sky::test {

class FakeFieldReader : public FieldReader {
public:
    explicit FakeFieldReader(Scene& scene, SceneObject* self = nullptr) : scene_(scene), self_(self) {}

    std::vector<std::string> failures;

    void fail(const std::string& expected) override { failures.push_back(expected); }

    SceneObject* object(const std::string& path) override {
        SceneObject* o = nullptr;
        // With no `self_`, "@./Child" falls to the next branch and is looked up in the scene as
        // "./Child". A path without '@' matches neither branch and fails.
        if (path.rfind("@./", 0) == 0 && self_ != nullptr)
            o = self_->find(path.substr(3));
        else if (path.rfind('@', 0) == 0)
            o = scene_.find(path.substr(1));
        if (o == nullptr) fail("an object path that exists (" + path + ")");
        return o;
    }

    Component* component(const std::string& path, const ComponentType& type) override {
        // Only the part before the last colon is used: "@Root/Car:Light" looks up "@Root/Car". The
        // match itself is decided by `type`, and the first instance wins.
        const auto colon = path.rfind(':');
        SceneObject* o = object(colon == std::string::npos ? path : path.substr(0, colon));
        if (o == nullptr) return nullptr;
        for (auto& c : o->components())
            if (type.isInstance(*c)) return c.get();
        fail("a " + type.name + " on " + path);
        return nullptr;
    }

    bool binding(const Json& value, Binding& out) override {
        if (!value.is_object() || !value.contains("target") || !value["target"].is_string() || !value.contains("op")) {
            fail("a call {\"target\": \"@Object:Type\", \"op\": \"Name\"}");
            return false;
        }
        const std::string target = value["target"].get<std::string>();
        const auto colon = target.rfind(':');
        const ComponentType* type =
            colon == std::string::npos ? nullptr : ComponentRegistry::global().find(target.substr(colon + 1));
        if (type == nullptr) {
            fail("a registered component type in " + target);
            return false;
        }
        Component* c = component(target, *type);
        // Both lookups run before either is checked, so one read can report a missing component
        // and an unknown operation together.
        const OperationInfo* op = type->operation(value["op"].get<std::string>());
        if (c == nullptr || op == nullptr) {
            if (op == nullptr) fail("an operation of " + type->name);
            return false;
        }
        out.target = Ref<Component>(c);
        out.operation = op;
        // Clears any argument left in a reused `out`. A call without "arg" is accepted whatever
        // kind the operation takes.
        out.arg = {};
        if (!value.contains("arg")) return true;
        const Json& a = value["arg"];
        switch (op->arg) {
            case ArgKind::Int:
                // Each accepted kind assigns and returns through the comma operator; a mismatch
                // breaks to the shared failure below. Int takes 3 but not 3.5, while Float takes
                // both.
                if (a.is_number_integer()) return out.arg = a.get<int>(), true;
                break;
            case ArgKind::Float:
                if (a.is_number()) return out.arg = a.get<float>(), true;
                break;
            case ArgKind::Text:
                if (a.is_string()) return out.arg = a.get<std::string>(), true;
                break;
            case ArgKind::Object:
                // An unknown path records two failures, one from object() and one after the
                // switch.
                if (a.is_string())
                    if (SceneObject* o = object(a.get<std::string>())) return out.arg = Ref<SceneObject>(o), true;
                break;
            case ArgKind::None: break;
        }
        fail(std::string(argKindName(op->arg)) + " as the argument of " + op->name);
        return false;
    }

    std::string contentDir() const override { return "."; }

private:
    // Held by reference, so the scene must outlive the reader.
    Scene& scene_;
    SceneObject* self_;
};

/// Reads `json` into a value of type T through its FieldCodec; returns whether it was accepted.
template <class T>
bool readField(FakeFieldReader& reader, const Json& json, T& out) {
    return FieldCodec<T>::read(json, out, reader);
}

}  // namespace sky::test
