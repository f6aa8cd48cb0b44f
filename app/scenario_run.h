#pragma once
// One run of a script: the player that steps the engine and remembers what the run saw, the
// component members the words name, the values a script reads, and the lookup in the tables of
// steps and checks.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/scenario.h"
#include "app/scenario_words.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/schema.h"
#include "engine/platform/platform.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui_system.h"
#include "kits/ads/ad_mediation_manager.h"

namespace skyrook::scenario {

using Step = Scenario::Step;

/// The game's values and settings that scripts read and set, by name.
std::map<std::string, ScenarioValue>& values();
std::map<std::string, ScenarioSetting>& settings();

// What the run had seen at a `mark`: checks `since` it look only at what came later.
struct Mark {
    double time = 0;
    size_t logLines = 0, soundRequests = 0, urls = 0, adRequests = 0;
};
class Player {
public:
    Player(sky::Engine& runEngine, const ScenarioOptions& runOptions, const std::string& fileName)
        : engine(runEngine), options(runOptions), keys(runOptions.keyMap), fileName_(fileName) {}

    sky::Engine& engine;
    const ScenarioOptions& options;
    sky::CapturingLog log;
    std::map<std::string, Mark> marks;
    std::map<std::string, double> remembered;  // by `remember`, read back as values
    bool together = false;  // in a together block the input steps' frames wait for its end
    std::string adBehaviour;  // the ad behaviour a script chose; "" keeps the content's
    std::optional<sky::KeyMap> keys;  // the window's key map, with the keys the script holds
    std::string failure;
    bool stopped = false;  // the window was closed: no more frames

    void frame() {
        if (stopped) return;
        if (sky::Scenes::get().pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // As the window does: the keys went in already, the movement keys walk before the frame.
        if (keys) keys->beforeFrame(engine);
        if (options.beforeFrame) options.beforeFrame(options.frameTime);
        if (options.tick)
            stopped = !options.tick(options.frameTime);
        else
            engine.tick(options.frameTime);
        // A manager made later reads its behaviour file on its first frame: the script's choice
        // holds over it from then on.
        applyAdBehaviour();
        if (options.afterFrame) options.afterFrame();
    }
    void applyAdBehaviour() const;
    void frames(long long n) {
        if (together) return;
        for (long long i = 0; i < n && !stopped; ++i) frame();
    }
    std::string where(const Step& step) const { return fileName_ + ":" + std::to_string(step.line); }
    bool fail(const Step& step, const std::string& message) {
        failure = where(step) + ": " + message;
        return false;
    }
    bool windowClosed(const Step& step) { return fail(step, "the window was closed; the script stops here"); }
    sky::SceneObject* object(const std::string& path) const { return engine.scene().find(path); }
    bool noObject(const Step& step, const std::string& path) {
        return fail(step, "no object " + path + " in scene " + sky::Scenes::get().currentName());
    }
    sky::UiSystem& ui() const { return *engine.module<sky::UiSystem>(); }

    Mark now() const {
        Mark m;
        m.time = engine.unscaledTime();
        m.logLines = log.lines().size();
        if (auto* audio = sky::AudioSystem::find()) m.soundRequests = audio->requests().size();
        m.urls = sky::Platform::openedUrls().size();
        if (auto* ads = sky::AdMediationManager::current()) m.adRequests = ads->requests().size();
        return m;
    }

    bool runAll(const std::vector<Step>& steps);

private:
    const std::string& fileName_;
};

/// The offline SDK's behaviours a script can choose, by name.
const std::map<std::string, std::function<void(sky::AdBehaviour&)>>& adBehaviours();

// "Component.member": the registered type and the member's name.
struct Member {
    const sky::ComponentType* type = nullptr;
    std::string name;
};

Member memberOf(const std::string& word);
/// "" when `word` names a registered type's field (an operation when `operation`), else the error.
std::string checkMember(const std::string& what, const std::string& word, bool operation);
/// "" when a component type of that name is registered, else the error.
std::string knownType(const std::string& name);
/// The object's first component of `type`, or nullptr.
sky::Component* componentOn(sky::SceneObject& object, const sky::ComponentType& type);
/// A script's VALUE as a scene file would give it: JSON when it reads as JSON (numbers, true,
/// false, lists), else the word as a text.
sky::Json jsonOf(const std::string& word);
/// Numbers compare with a small tolerance, lists number by number; everything else exactly.
bool jsonEqual(const sky::Json& a, const sky::Json& b);
bool numericField(const sky::FieldInfo& f);
/// A value as `value` names it: time, timescale, frame, a remembered number, a game value, or an
/// object's world position PATH.x, PATH.y, PATH.z; none for an unknown name.
std::optional<double> namedValue(Player& p, const std::string& name);

template <class Kind>
const Kind* findKind(const std::vector<Kind>& table, const std::string& name) {
    for (const Kind& k : table)
        if (std::find(k.names.begin(), k.names.end(), name) != k.names.end()) return &k;
    return nullptr;
}

template <class Kind>
std::string namesOf(const std::vector<Kind>& table) {
    std::string out;
    for (const Kind& k : table)
        for (const auto& n : k.names) out += (out.empty() ? "" : " ") + n;
    return out;
}

}  // namespace skyrook::scenario
