#pragma once
// The scene list of the content folder, and switching between its scenes.
//
// <content>/scenes.json names every scene and its file; the first listed opens at start:
//   {"scenes": [{"name": "Splash", "file": "scenes/splash.json"}, ...]}
// The running scene is named as listed. A switch never happens in the middle of a frame: load()
// and loadInBackground() switch in stage 8, after everything else of that frame ran. One switch
// may be pending at a time; a request made while one is pending is ignored with a log line (the
// first request wins). Objects kept across scenes move into the new scene.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace sky {

/// The state of one requested scene switch, shared with whoever asked for it.
class SceneLoad {
public:
    explicit SceneLoad(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    /// 0 when asked, rising while the file is read and checked, 1 once the new scene runs.
    float progress() const { return progress_.load(); }
    /// The request has ended: switched, failed or ignored.
    bool done() const { return done_.load(); }
    /// It ended without a switch: unknown name, a fault in the file, or ignored as a second request.
    bool failed() const { return failed_.load(); }

private:
    friend class Scenes;
    void finish(bool switched);

    std::string name_;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
};

class Scenes : public Module {
public:
    /// Reads <contentDir>/scenes.json; a malformed list is logged (file and position) and leaves
    /// the list empty.
    explicit Scenes(std::string contentDir);
    /// Waits for a background read still running.
    ~Scenes() override;

    /// The Scenes module of the current engine; throws MissingReference when it has none.
    static Scenes& get();

    /// Listed scene names, in list order.
    const std::vector<std::string>& names() const { return names_; }
    const std::string& contentDir() const { return contentDir_; }

    /// Blocking load of the first listed scene, at once (start-up); false, logged, on failure.
    bool openFirst();
    /// Blocking load, at once, when called between frames (start-up, tests). Called inside a frame
    /// or from a hook of a scene being opened, it checks and builds the scene at once but switches
    /// at the end of the frame, so hooks still running never see their scene vanish. False,
    /// logged, when the name is not listed, the file has a fault or a switch is already pending.
    bool loadNow(const std::string& name);
    /// Replaces the current scene at the end of this frame; the file is read then.
    void load(const std::string& name);
    /// Reads and checks the file on a worker thread while frames keep running; the new scene is
    /// built and switched to at the end of the frame in which the worker is done. With simulated
    /// time, or where threads cannot start (the browser), the file is read at once instead, and
    /// the switch comes at the end of this frame.
    std::shared_ptr<SceneLoad> loadInBackground(const std::string& name);
    /// Frames step by a fixed, simulated time (headless runs, --frame-time): nothing may depend on
    /// wall time or thread timing, so background loads do their work on the main thread and
    /// switch at a frame that is the same on every run. Off by default.
    void setSimulatedTime(bool on) { simulatedTime_ = on; }
    bool simulatedTime() const { return simulatedTime_; }

    /// Name of the running scene (empty before the first load). Valid until the next switch.
    const std::string& currentName() const;
    /// A switch has been requested and has not happened or failed yet.
    bool pending() const { return pending_ != nullptr; }

    void onEndFrame() override;

private:
    struct Pending;
    // A switch at the end of the frame reads the file then; a built one came from loadNow inside
    // a frame; a background one waits for its worker.
    enum class SwitchKind { AtEndOfFrame, Built, Background };

    /// File of a listed scene; logs and returns false when `name` is not listed or a switch is
    /// pending already.
    bool accept(const std::string& name, const char* request, std::string& file) const;
    Pending& request(SwitchKind kind, const std::string& name, const std::string& file);
    void finish(std::unique_ptr<Pending> pending);
    bool install(std::unique_ptr<Scene> scene, const std::string& name, const std::string& file,
                 const std::vector<std::string>& errors);

    std::string contentDir_;
    std::string listFile_;
    std::vector<std::string> names_;
    std::vector<std::string> files_;
    std::unique_ptr<Pending> pending_;
    // A switch at once would pull the scene out from under hooks still running: inside a frame
    // (from the tick's start to this module's onEndFrame) or while a new scene's hooks run.
    bool insideFrame() const;
    long long framesEnded_ = 0;
    bool activating_ = false;
    bool simulatedTime_ = false;
};

/// Plans and builds every listed scene without running any of them (a content check for tests
/// and CI); returns the error lines of the list and of every scene, empty when all is well.
/// Uses the current engine, or a temporary one when none exists.
std::vector<std::string> checkAllScenes(const std::string& contentDir);

}  // namespace sky
