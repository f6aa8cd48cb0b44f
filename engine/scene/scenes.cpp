/*
 * Reads the content folder's scene list and carries out one scene switch at a time. A request
 * passes accept(), which finds the file and refuses while pending_ is set; it then either goes
 * straight to install() or is parked in pending_ by request(). onEndFrame() takes the parked
 * request out, and finish() gets a built scene for its kind, installs it and reports the result on
 * the SceneLoad the caller holds. With a worker thread, the plan crosses to the main thread
 * through BackgroundPlan, guarded by its ready flag.
 */
#include "engine/scene/scenes.h"

#include <algorithm>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/std_gaps.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/json_file.h"

namespace sky {
namespace {

struct ListedScene {
    std::string name;
    std::string file;
};

// The whole list is refused when any entry is wrong: a game missing one of its scenes would fail
// later and further from the cause.
std::vector<ListedScene> readSceneList(const std::string& listFile, SceneErrors& errors) {
    Json doc;
    if (!readJsonFile(listFile, doc, errors)) return {};
    if (!doc.is_object() || !doc.contains("scenes")) {
        errors.add(listFile, "", expectedFound("an object {\"scenes\": [{\"name\": ..., \"file\": ...}]}", doc));
        return {};
    }
    // An unknown key does not end the reading, so one run reports this and the faults of the
    // entries together.
    for (const auto& [key, value] : doc.items())
        if (key != "scenes") errors.add(listFile, pointerStep(key), "expected only the key scenes, found \"" + key + "\"");
    const Json& list = doc["scenes"];
    if (!list.is_array()) {
        errors.add(listFile, "/scenes", expectedFound("a list of {\"name\": ..., \"file\": ...}", list));
        return {};
    }
    std::vector<ListedScene> scenes;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        const std::string at = "/scenes" + pointerStep(i);
        if (!entry.is_object()) {
            errors.add(listFile, at, expectedFound("{\"name\": \"Splash\", \"file\": \"scenes/splash.json\"}", entry));
            continue;
        }
        ListedScene scene;
        for (const auto& [key, value] : entry.items()) {
            const std::string keyAt = at + pointerStep(key);
            // The pointer does two jobs: it picks the field to fill, and null marks a key that is
            // not known.
            std::string* target = key == "name" ? &scene.name : key == "file" ? &scene.file : nullptr;
            if (target == nullptr)
                errors.add(listFile, keyAt, "expected one of the keys name, file, found " + shortName(key));
            else if (!value.is_string() || value.get<std::string>().empty())
                errors.add(listFile, keyAt, expectedFound("a non-empty text", value));
            else
                *target = value.get<std::string>();
        }
        for (const char* key : {"name", "file"})
            if (!entry.contains(key)) errors.add(listFile, at, expectedFound(std::string("an entry with a \"") + key + "\"", entry));
        // An empty name has been reported already, so it is left out here; otherwise two entries
        // without a name would also be called duplicates.
        const bool twice = !scene.name.empty() && std::any_of(scenes.begin(), scenes.end(), [&](const ListedScene& s) { return s.name == scene.name; });
        if (twice) errors.add(listFile, at + "/name", "expected a name not listed before, found " + shortName(scene.name));
        // A faulty entry is kept too, so that later names are still compared with its name; the
        // check below drops the whole list anyway.
        scenes.push_back(std::move(scene));
    }
    // This looks at everything in errors, not just what was added here, so callers must pass a
    // fresh collector or a correct file comes back empty.
    if (!errors.empty()) return {};
    return scenes;
}

// The worker writes plan first and sets ready last; the main thread reads plan only after it has
// seen ready true. That order makes the finished plan visible without a lock. Pending and the
// worker share ownership.
struct BackgroundPlan {
    ScenePlan plan;
    std::atomic<bool> ready{false};
};

}  // namespace

// ---- SceneLoad ----

void SceneLoad::finish(bool switched) {
    // done_ is stored last, so whoever sees done() true also sees the final progress and failed
    // values. A failed load keeps the progress it had reached.
    if (switched) progress_ = 1;
    failed_ = !switched;
    done_ = true;
}

// ---- Scenes ----

struct Scenes::Pending {
    SwitchKind kind = SwitchKind::AtEndOfFrame;
    std::string file;
    std::shared_ptr<SceneLoad> load;
    std::unique_ptr<Scene> built;          // SwitchKind::Built
    std::shared_ptr<BackgroundPlan> work;  // SwitchKind::Background
    // Must be joined before this struct is destroyed, because destroying a joinable std::thread
    // ends the program. finish() and ~Scenes() both do so.
    std::thread worker;
};

// listFile_ is built from contentDir_, which works because the header declares contentDir_ first.
// framesEnded_ starts at the engine's present frame, so insideFrame() is false until the next tick
// begins.
Scenes::Scenes(std::string contentDir)
    : contentDir_(std::move(contentDir)),
      listFile_(joinPath(contentDir_, "scenes.json")),
      framesEnded_(Engine::exists() ? Engine::current().frame() : 0) {
    SceneErrors errors;
    // names_ and files_ are filled in step: the same index in both means the same scene, which
    // accept() relies on.
    for (auto& scene : readSceneList(listFile_, errors)) {
        names_.push_back(std::move(scene.name));
        files_.push_back(std::move(scene.file));
    }
    for (const auto& line : errors.lines()) Log::error(line);
}

Scenes::~Scenes() {
    if (pending_ && pending_->worker.joinable()) pending_->worker.join();
}

Scenes& Scenes::get() {
    auto* scenes = Engine::current().module<Scenes>();
    if (scenes == nullptr) throw MissingReference("the engine has no Scenes module");
    return *scenes;
}

const std::string& Scenes::currentName() const { return Engine::current().scene().name(); }

// Writes file only when it returns true. The name is checked before the pending switch, so an
// unlisted name is reported as an error even while another switch waits.
bool Scenes::accept(const std::string& name, const char* request, std::string& file) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) {
        Log::error(std::string(request) + ": no scene named \"" + name + "\" in " + listFile_ + " (listed: " +
                   joinNames(names_) + ")");
        return false;
    }
    if (pending_) {
        Log::warning(std::string(request) + " of scene \"" + name + "\" ignored: the switch to \"" +
                     pending_->load->name() + "\" was asked first and is pending");
        return false;
    }
    file = files_[static_cast<size_t>(it - names_.begin())];
    return true;
}

// Overwrites pending_, so accept() must have returned true first. The returned reference stays
// good until finish() ends, since the Pending object itself is not moved.
Scenes::Pending& Scenes::request(SwitchKind kind, const std::string& name, const std::string& file) {
    pending_ = std::make_unique<Pending>();
    pending_->kind = kind;
    pending_->file = file;
    pending_->load = std::make_shared<SceneLoad>(name);
    return *pending_;
}

bool Scenes::openFirst() {
    if (names_.empty()) {
        Log::error(listFile_ + ": no scene listed to open");
        return false;
    }
    return loadNow(names_.front());
}

bool Scenes::loadNow(const std::string& name) {
    std::string file;
    if (!accept(name, "loadNow", file)) return false;
    Engine& engine = Engine::current();
    const ScenePlan plan = planSceneFile(contentDir_, file);
    std::vector<std::string> errors;
    auto scene = buildScene(engine, plan, name, errors);
    // A null scene goes to install() at once even inside a frame: there is nothing to switch to
    // later, and the caller learns of the failure now.
    if (scene == nullptr || !(insideFrame() || activating_)) return install(std::move(scene), name, file, errors);
    Log::warning("loadNow of scene \"" + name + "\" while hooks are running: the switch waits for the end of the frame");
    request(SwitchKind::Built, name, file).built = std::move(scene);
    return true;
}

void Scenes::load(const std::string& name) {
    std::string file;
    if (!accept(name, "load", file)) return;
    // Only the name has been checked so far; a fault in the file shows up at the end of the frame.
    request(SwitchKind::AtEndOfFrame, name, file);
}

std::shared_ptr<SceneLoad> Scenes::loadInBackground(const std::string& name) {
    std::string file;
    if (!accept(name, "loadInBackground", file)) {
        // A refused caller gets a load that is already done and failed, so it can poll the result
        // without a null check.
        auto refused = std::make_shared<SceneLoad>(name);
        refused->finish(false);
        return refused;
    }
    Pending& pending = request(SwitchKind::Background, name, file);
    pending.work = std::make_shared<BackgroundPlan>();
    if (simulatedTime_ || !kThreadsStart) {
        // Frames follow simulated time only: the file is read now, and the switch comes at the end
        // of this frame on every run, however busy the machine is. Without threads (the browser)
        // the same: the loading screen already drawn stays up while the file is read.
        pending.work->plan = planSceneFile(contentDir_, file, [load = pending.load](float p) { load->progress_ = p; });
        // No worker is started on this path, so ready is set by hand; this frame's onEndFrame()
        // then finds the plan and finish() has nothing to join.
        pending.work->ready = true;
        return pending.load;
    }
    // The worker only reads files and the (settled) component registry; it logs nothing.
    pending.worker = std::thread([work = pending.work, load = pending.load, dir = contentDir_, file] {
        work->plan = planSceneFile(dir, file, [&load](float p) { load->progress_ = p; });
        work->ready = true;
    });
    return pending.load;
}

// The engine counts a frame from the start of its tick, before any module runs.
bool Scenes::insideFrame() const { return Engine::current().frame() > framesEnded_; }

void Scenes::onEndFrame() {
    // Recorded before the early returns, so that every frame counts as ended. In frame 5
    // insideFrame() compares 5 > 4 and is true; from here on it is 5 > 5, false.
    framesEnded_ = Engine::current().frame();
    if (!pending_) return;
    // An unfinished read stays pending and is looked at again at the end of the next frame; until
    // then accept() refuses other requests.
    if (pending_->kind == SwitchKind::Background && !pending_->work->ready) return;
    // Taken out first: a hook of the new scene may ask for the next switch.
    finish(std::move(pending_));
}

void Scenes::finish(std::unique_ptr<Pending> pending) {
    Engine& engine = Engine::current();
    const std::string& name = pending->load->name();
    std::unique_ptr<Scene> scene;
    std::vector<std::string> errors;
    switch (pending->kind) {
        case SwitchKind::AtEndOfFrame:
            scene = buildScene(engine, planSceneFile(contentDir_, pending->file), name, errors);
            break;
        case SwitchKind::Background:
            // ready is already true, so this waits at most for the thread to leave its function.
            if (pending->worker.joinable()) pending->worker.join();
            scene = buildScene(engine, pending->work->plan, name, errors);
            break;
        case SwitchKind::Built:
            scene = std::move(pending->built);
            break;
    }
    // The load is marked done only after install() returns, so a caller that sees it done and not
    // failed has the new scene in place.
    pending->load->finish(install(std::move(scene), name, pending->file, errors));
}

bool Scenes::install(std::unique_ptr<Scene> scene, const std::string& name, const std::string& file,
                     const std::vector<std::string>& errors) {
    // At the end of a frame insideFrame() is already false, so this flag alone makes a loadNow()
    // from the new scene's hooks park its scene instead of switching within this switch.
    activating_ = true;
    const bool switched = installBuiltScene(Engine::current(), std::move(scene), name, joinPath(contentDir_, file), errors);
    activating_ = false;
    if (switched) Log::info("scene \"" + name + "\" opened");
    return switched;
}

std::vector<std::string> checkAllScenes(const std::string& contentDir) {
    SceneErrors listErrors;
    const auto scenes = readSceneList(joinPath(contentDir, "scenes.json"), listErrors);
    std::vector<std::string> out = listErrors.lines();
    std::unique_ptr<Engine> own;
    // The temporary engine lives until the function returns, as the scenes below are built against
    // it.
    if (!Engine::exists()) own = std::make_unique<Engine>();
    for (const auto& scene : scenes) {
        std::vector<std::string> errors;
        // The built scene is dropped at the end of this statement; only its error lines are kept.
        buildScene(Engine::current(), planSceneFile(contentDir, scene.file), scene.name, errors);
        out.insert(out.end(), errors.begin(), errors.end());
    }
    return out;
}

}  // namespace sky
