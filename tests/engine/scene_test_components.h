#pragma once
// Small component types for the scene file and scene switch tests, and the fixture folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/scene/scenes.h"

namespace scene_test {

using namespace sky;

/// Hook calls of every SceneProbe, as "create HUD/Dialog"; tests clear it.
inline std::vector<std::string> events;

struct SceneProbe : Component {
    enum class Mode { Idle, Run };

    int count = 0;
    float speed = 0;
    std::string text;
    bool flag = false;
    Vec3 offset{0, 0, 0};
    Color color = Color::white();
    Mode mode = Mode::Idle;
    Ref<SceneObject> target;
    Ref<SceneProbe> peer;
    std::vector<Ref<SceneObject>> targets;
    BindingList onClick;
    bool keep = false;            // keeps its object across scenes when created
    std::string loadOnFrame;      // asks Scenes::load in its next frame
    std::string loadNowOnFrame;   // asks Scenes::loadNow in its next frame
    std::string openOnCreate;     // asks Scenes::loadNow from onCreate
    int frames = 0;

    static void describe(Schema<SceneProbe>& s) {
        s.field("count", &SceneProbe::count)
            .field("speed", &SceneProbe::speed)
            .field("text", &SceneProbe::text)
            .field("flag", &SceneProbe::flag)
            .field("offset", &SceneProbe::offset)
            .field("color", &SceneProbe::color)
            .field("mode", &SceneProbe::mode, EnumNames<Mode>{{{"Idle", Mode::Idle}, {"Run", Mode::Run}}})
            .field("target", &SceneProbe::target)
            .field("peer", &SceneProbe::peer)
            .field("targets", &SceneProbe::targets)
            .field("onClick", &SceneProbe::onClick)
            .field("keep", &SceneProbe::keep)
            .field("openOnCreate", &SceneProbe::openOnCreate)
            .op("Bump", &SceneProbe::bump)
            .op("Add", &SceneProbe::add)
            .op("Scale", &SceneProbe::scale)
            .op("Say", &SceneProbe::say)
            .op("Pick", &SceneProbe::pick);
    }

    void bump() { ++count; }
    void add(int n) { count += n; }
    void scale(float f) { speed *= f; }
    void say(const std::string& t) { text = t; }
    void pick(SceneObject& o) { target = Ref<SceneObject>(o); }

    void note(const char* hook) { events.push_back(std::string(hook) + " " + object().path()); }
    void onCreate() override {
        note("create");
        if (keep) object().keepAcrossScenes();
        if (!openOnCreate.empty()) Scenes::get().loadNow(openOnCreate);
    }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onFrame() override {
        ++frames;
        if (!loadOnFrame.empty()) Scenes::get().load(std::exchange(loadOnFrame, {}));
        if (!loadNowOnFrame.empty()) Scenes::get().loadNow(std::exchange(loadNowOnFrame, {}));
    }
};

struct SceneMarker : Component {
    std::string label;
    static void describe(Schema<SceneMarker>& s) { s.field("label", &SceneMarker::label); }
};

inline void registerSceneTestComponents() {
    static const bool registered = [] {
        ComponentRegistry::global().add<SceneProbe>("SceneProbe");
        ComponentRegistry::global().add<SceneMarker>("SceneMarker");
        return true;
    }();
    (void)registered;
}

/// The fixture content folder: scenes.json, scene files, prefabs/ and bad/.
inline std::string fixtures() {
    return (std::filesystem::path(SKYROOK_SOURCE_DIR) / "tests" / "engine" / "fixtures" / "scenes").string();
}

/// An engine with the test types registered and the hook record cleared.
class SceneFixture : public testing::Test {
protected:
    void SetUp() override {
        registerSceneTestComponents();
        events.clear();
    }
    /// The SceneProbe on the object at `path` of the current scene.
    SceneProbe& probe(const std::string& path) {
        SceneObject* o = engine.scene().find(path);
        if (o == nullptr || o->get<SceneProbe>() == nullptr) throw std::runtime_error("no SceneProbe at " + path);
        return *o->get<SceneProbe>();
    }

    Engine engine;
};

}  // namespace scene_test
