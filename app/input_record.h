#pragma once
// Input records: every input event of a run with the frame it went in before, and every frame's
// time step, so that a run (in a window or headless) can be played again headless and reach the
// same state.
//
// What is recorded is what reaches the engine from outside its frames: the events fed to Input
// (keys by name, pointers in screen pixels; the window's, the key map's, a script's or the
// automatic player's), the virtual axes changed between frames (a script's `axis`, the key map's
// walking axes, the automatic player's look and movement), and the screen size. A tester's hand
// in a script (place, set-field, call, set-pref, ad-behaviour) is not input and is not recorded.
//
// The file is text, one item a line, '#' starting a comment:
//   skyrook input record 1          first line
//   start SCENE LEVEL               the scene opened first ("-": the first listed), the level (0: as saved)
//   screen W H                      the screen size from the next frame on
//   key down|up NAME                a key, by its engine name
//   pointer down|move|up ID X Y     a pointer at screen pixels from the bottom-left
//   axis NAME VALUE                 a virtual axis set to VALUE
//   frame N SECONDS                 frame N runs, stepping SECONDS; the lines above it (after
//                                   frame N-1) went in before it. Frames count 1, 2, 3, ...
// Numbers are written so that they read back to the same float.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"

namespace sky {
class Engine;
}

namespace skyrook {

struct RecordedEvent {
    enum class Kind { Key, Pointer, Axis, Screen } kind = Kind::Key;
    sky::Input::Fed fed;   // Key, Pointer
    std::string axis;      // Axis
    float value = 0;       // Axis
    int width = 0, height = 0;  // Screen
};

struct RecordedFrame {
    std::vector<RecordedEvent> before;
    float seconds = 0;
};

struct InputRecord {
    std::string scene = "-";
    int level = 0;
    std::vector<RecordedFrame> frames;
    /// A record file is at most this long: an hour of play recorded at 60 frames a second takes
    /// about 10 MB.
    static constexpr std::size_t kMaxBytes = 64u << 20;
    /// Reads the regular file at `path` (at most kMaxBytes); on a fault returns nothing with
    /// `error` = "FILE:LINE: what" (or "FILE: the input record <why>" when it cannot be read).
    static std::optional<InputRecord> load(const std::string& path, std::string& error);
    static std::optional<InputRecord> parse(const std::string& fileName, const std::string& text, std::string& error);
};

/// Writes the record of a run as it goes: attach() before the first frame, then around every
/// frame beforeFrame() and afterFrame().
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Opens `path` for writing and listens to the engine's Input; false with `error` when the
    /// file cannot be written.
    bool open(sky::Engine& engine, const std::string& path, const std::string& scene, int level, std::string& error);
    /// Right before engine.tick(seconds): the axes and screen changed since the last frame, and
    /// the frame's line.
    void beforeFrame(float seconds);
    /// Right after the frame: the axes as the frame left them.
    void afterFrame();
    /// Flushes and closes; false with `error` when the file could not be written whole.
    bool close(std::string& error);

private:
    void line(const std::string& text);
    sky::Engine* engine_ = nullptr;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<std::pair<std::string, float>> axes_;
    int width_ = 0, height_ = 0;
};

/// Feeds a record's events before each frame; the frame's time step is frameSeconds().
class InputReplayer {
public:
    explicit InputReplayer(InputRecord record) : record_(std::move(record)) {}
    /// Frames left to play.
    bool done(const sky::Engine& engine) const;
    /// Right before the engine's next frame: its events; returns the seconds it steps.
    float beforeFrame(sky::Engine& engine);

private:
    InputRecord record_;
};

}  // namespace skyrook
