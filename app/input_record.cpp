/*
 * Writes a run's input as text, reads such text back into frames, and feeds those frames to an
 * engine. While recording, key and pointer events are written as they are fed, and beforeFrame()
 * adds the screen and axis changes and then the frame line, so each event stands above the frame
 * it precedes. parse() mirrors this: events gather in a pending list that the next frame line
 * takes over. Playback picks the frame by the engine's own frame counter, so the engine has to
 * start at frame 0.
 */
#include "app/input_record.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/line_file.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/input/virtual_axes.h"

namespace skyrook {
namespace {

constexpr const char* kHeader = "skyrook input record 1";
constexpr double kMostSeconds = 1e6;  // a frame's step
constexpr double kMostPixels = 1e6;   // screen sizes and positions

// Nine significant digits read back to the same float.
std::string floatText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

const char* actionName(sky::PointerAction a) {
    return a == sky::PointerAction::Down ? "down" : a == sky::PointerAction::Move ? "move" : "up";
}

// The words and their order have to match what parse() accepts: a press of pointer 0 at (12.5, 40)
// becomes "pointer down 0 12.5 40".
std::string eventLine(const sky::Input::Fed& fed) {
    if (fed.kind != sky::Input::Fed::Kind::Pointer)
        return std::string("key ") + (fed.kind == sky::Input::Fed::Kind::KeyPress ? "down " : "up ") + fed.key;
    const sky::PointerInput& p = fed.pointer;
    return std::string("pointer ") + actionName(p.action) + " " + std::to_string(p.id) + " " + floatText(p.position.x) +
           " " + floatText(p.position.y);
}

// Both bounds are allowed, and `whole` goes by value, not spelling: "2.0" passes and "2.5" does
// not. Callers cast the result to int, so their bounds have to stay within int's range.
std::optional<double> numberIn(const std::string& word, double least, double most, bool whole) {
    const std::optional<double> v = numberWord(word);
    if (!v || *v < least || *v > most || (whole && std::floor(*v) != *v)) return std::nullopt;
    return v;
}

}  // namespace

// ---- reading ----

std::optional<InputRecord> InputRecord::load(const std::string& path, std::string& error) {
    std::string text;
    if (!readLineFile(path, kMaxBytes, "input record", text, error)) return std::nullopt;
    return parse(path, text, error);
}

std::optional<InputRecord> InputRecord::parse(const std::string& fileName, const std::string& text, std::string& error) {
    InputRecord record;
    std::vector<RecordedEvent> pending;
    LineReader lines(fileName, text);
    std::string line;
    bool headed = false;
    // Sets `error` and yields the empty optional, so a caller can write `return bad(...)`. With
    // `at` left at 0 the fault names the line last read.
    auto bad = [&](const std::string& what, int at = 0) {
        error = lines.fault(what, at);
        return std::nullopt;
    };
    while (lines.next(line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w;
        // An axis name may have blanks: it stands in double quotes then.
        std::istringstream in(line);
        for (std::string word; in >> word;) {
            // Only the word right after `axis` may be quoted. For `axis "Look X" 0.5` the stream
            // gives `"Look`, getline adds ` X" 0.5` with its blanks intact, the closing quote is
            // found at 7, and the name is the 6 characters between; the remainder is split into
            // words as usual.
            if (word.starts_with('"') && w.size() == 1 && w[0] == "axis") {
                std::string rest;
                std::getline(in, rest);
                word += rest;
                const size_t close = word.find('"', 1);
                if (close == std::string::npos) return bad("the axis name's double quotes are not closed");
                std::istringstream after(word.substr(close + 1));
                w.push_back(word.substr(1, close - 1));
                for (std::string more; after >> more;) w.push_back(more);
                break;
            }
            w.push_back(word);
        }
        if (w.empty()) continue;
        if (!headed) {
            // The search lets blanks stand around the header, while the word count refuses a
            // further word after it.
            if (line.find(kHeader) == std::string::npos || w.size() != 4)
                return bad(std::string("not an input record (its first line is \"") + kHeader + "\")");
            headed = true;
            continue;
        }
        auto arity = [&](size_t n, const char* usage) -> std::string {
            return w.size() == n ? "" : std::string("expected ") + usage;
        };
        const std::string& what = w[0];
        if (what == "start") {
            if (auto e = arity(3, "start SCENE LEVEL"); !e.empty()) return bad(e);
            const auto level = numberIn(w[2], 0, 10, true);
            if (!level) return bad("the level is a whole number from 0 to 10, found " + w[2]);
            record.scene = w[1];
            record.level = static_cast<int>(*level);
        } else if (what == "screen") {
            if (auto e = arity(3, "screen W H"); !e.empty()) return bad(e);
            const auto width = numberIn(w[1], 1, kMostPixels, true), height = numberIn(w[2], 1, kMostPixels, true);
            if (!width || !height) return bad("the screen size is two whole numbers from 1 to 1000000");
            RecordedEvent e{RecordedEvent::Kind::Screen};
            e.width = static_cast<int>(*width), e.height = static_cast<int>(*height);
            pending.push_back(e);
        } else if (what == "key") {
            if (auto e = arity(3, "key down|up NAME"); !e.empty()) return bad(e);
            if (w[1] != "down" && w[1] != "up") return bad("expected key down or key up, found key " + w[1]);
            const std::string key = sky::Input::canonicalKey(w[2]);
            if (key.empty()) return bad("unknown key " + w[2]);
            RecordedEvent e{RecordedEvent::Kind::Key};
            e.fed.kind = w[1] == "down" ? sky::Input::Fed::Kind::KeyPress : sky::Input::Fed::Kind::KeyRelease;
            e.fed.key = key;
            pending.push_back(e);
        } else if (what == "pointer") {
            if (auto e = arity(5, "pointer down|move|up ID X Y"); !e.empty()) return bad(e);
            const std::string& a = w[1];
            if (a != "down" && a != "move" && a != "up") return bad("expected pointer down, move or up, found pointer " + a);
            // The bounds are those of a 32-bit int, so negative ids are accepted and the cast
            // below cannot overflow.
            const auto id = numberIn(w[2], -2147483648.0, 2147483647.0, true);
            const auto x = numberIn(w[3], -kMostPixels, kMostPixels, false), y = numberIn(w[4], -kMostPixels, kMostPixels, false);
            if (!id) return bad("a pointer id is a whole number, found " + w[2]);
            if (!x || !y) return bad("a pointer position is two numbers from -1000000 to 1000000");
            RecordedEvent e{RecordedEvent::Kind::Pointer};
            e.fed.kind = sky::Input::Fed::Kind::Pointer;
            e.fed.pointer.id = static_cast<int>(*id);
            e.fed.pointer.action = a == "down" ? sky::PointerAction::Down : a == "move" ? sky::PointerAction::Move : sky::PointerAction::Up;
            e.fed.pointer.position = {static_cast<float>(*x), static_cast<float>(*y)};
            pending.push_back(e);
        } else if (what == "axis") {
            if (auto e = arity(3, "axis NAME VALUE"); !e.empty()) return bad(e);
            const auto v = numberIn(w[2], -1e6, 1e6, false);
            if (!v) return bad("an axis value is a number from -1000000 to 1000000, found " + w[2]);
            RecordedEvent e{RecordedEvent::Kind::Axis};
            e.axis = w[1], e.value = static_cast<float>(*v);
            pending.push_back(e);
        } else if (what == "frame") {
            if (auto e = arity(3, "frame N SECONDS"); !e.empty()) return bad(e);
            const auto n = numberIn(w[1], 1, 2147483647.0, true);
            const std::string want = std::to_string(record.frames.size() + 1);
            // Playback uses a frame's place in the list as its number, so a gap or a repeat would
            // shift every later frame. After two frames only "frame 3" is accepted.
            if (!n || static_cast<size_t>(*n) != record.frames.size() + 1) return bad("expected frame " + want + ", found frame " + w[1]);
            const auto seconds = numberIn(w[2], 0, kMostSeconds, false);
            if (!seconds) return bad("a frame's time is a number of seconds from 0 to 1000000, found " + w[2]);
            record.frames.push_back({std::move(pending), static_cast<float>(*seconds)});
            // A moved-from vector is valid but its content is unspecified; clear() makes sure the
            // next frame starts with no events.
            pending.clear();
        } else {
            return bad("unknown line '" + what + "' (start, screen, key, pointer, axis, frame)");
        }
    }
    if (!headed) return bad(std::string("not an input record (its first line is \"") + kHeader + "\")", 1);
    // Events below the last frame line have no frame to go in before, so whatever is still pending
    // is dropped.
    return record;
}

// ---- recording ----

InputRecorder::~InputRecorder() {
    // The feed listener holds `this`, so it has to be removed before the object goes, and the
    // engine must still be alive then if the file is open. A destructor cannot report a failed
    // write: call close() first to learn of one, and this call then does nothing.
    std::string ignored;
    close(ignored);
}

bool InputRecorder::open(sky::Engine& engine, const std::string& path, const std::string& scene, int level,
                         std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = path + ": cannot write the input record";
        return false;
    }
    engine_ = &engine;
    path_ = path;
    line(kHeader);
    // An empty scene name would leave the line a word short, and parse() wants exactly three; "-"
    // fills the place.
    line("start " + (scene.empty() ? std::string("-") : scene) + " " + std::to_string(level));
    if (auto* input = engine.module<sky::Input>())
        input->setFeedListener([this](const sky::Input::Fed& fed) { line(eventLine(fed)); });
    // The baseline for the first frame: axes that keep these values until then get no line.
    axes_ = sky::VirtualAxes::all();
    return true;
}

void InputRecorder::line(const std::string& text) {
    if (file_ == nullptr) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
}

void InputRecorder::beforeFrame(float seconds) {
    if (file_ == nullptr) return;
    // The stored size starts at 0 by 0, so the first frame with a real size writes a screen line.
    if (sky::Screen::width() != width_ || sky::Screen::height() != height_) {
        width_ = sky::Screen::width(), height_ = sky::Screen::height();
        line("screen " + std::to_string(width_) + " " + std::to_string(height_));
    }
    // Axes the last frame left otherwise were set from outside the frames.
    const auto now = sky::VirtualAxes::all();
    for (const auto& [name, value] : now) {
        const std::string& axis = name;  // a structured binding cannot be captured by every compiler we build with
        const auto was = std::find_if(axes_.begin(), axes_.end(), [&](const auto& a) { return a.first == axis; });
        const std::string quoted = name.find_first_of(" \t") == std::string::npos ? name : "\"" + name + "\"";
        // An axis missing from the last snapshot is written even at 0, so that playback registers
        // it too. The values are compared exactly: any change counts, however small.
        if (was == axes_.end() || was->second != value) line("axis " + quoted + " " + floatText(value));
    }
    // engine_->frame() counts the frames already run, so the one about to run is one more: the
    // first is written as "frame 1". This line has to come last, as it closes the group of events
    // above it.
    line("frame " + std::to_string(engine_->frame() + 1) + " " + floatText(seconds));
}

void InputRecorder::afterFrame() {
    // Changes the engine makes to axes during a frame go into the snapshot and so are not written;
    // the replayed frame is left to make them itself.
    if (file_ != nullptr) axes_ = sky::VirtualAxes::all();
}

bool InputRecorder::close(std::string& error) {
    if (file_ == nullptr) return true;
    // The listener goes first, so that no event is sent to a recorder that has finished.
    if (auto* input = engine_->module<sky::Input>()) input->setFeedListener({});
    // The error flag has to be read before fclose(), which ends the stream. fclose() flushes what
    // is still buffered and can fail by itself, so both results count.
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    // Cleared on failure as well, so a fault is reported once and a second close() returns true.
    file_ = nullptr;
    if (written && closed) return true;
    error = path_ + ": the input record could not be written whole";
    return false;
}

// ---- playing back ----

bool InputReplayer::done(const sky::Engine& engine) const {
    // True once the engine has run as many frames as the record holds: with 3 frames it is false
    // at frame() 0 to 2 and true at 3.
    return engine.frame() >= static_cast<long long>(record_.frames.size());
}

float InputReplayer::beforeFrame(sky::Engine& engine) {
    // Frame 1 of the record is at index 0, played while frame() is still 0. at() throws past the
    // end, so ask done() before each call.
    const RecordedFrame& frame = record_.frames.at(static_cast<size_t>(engine.frame()));
    sky::Input* input = engine.module<sky::Input>();
    for (const RecordedEvent& e : frame.before) {
        switch (e.kind) {
            case RecordedEvent::Kind::Key:
                // Without an Input module key and pointer events are skipped, while axis and
                // screen events still take effect.
                if (input == nullptr) break;
                e.fed.kind == sky::Input::Fed::Kind::KeyPress ? input->pressKey(e.fed.key) : input->releaseKey(e.fed.key);
                break;
            case RecordedEvent::Kind::Pointer: {
                if (input == nullptr) break;
                const sky::PointerInput& p = e.fed.pointer;
                if (p.action == sky::PointerAction::Down) input->pointerDown(p.id, p.position);
                if (p.action == sky::PointerAction::Move) input->pointerMove(p.id, p.position);
                if (p.action == sky::PointerAction::Up) input->pointerUp(p.id, p.position);
                break;
            }
            case RecordedEvent::Kind::Axis:
                if (!sky::VirtualAxes::exists(e.axis)) sky::VirtualAxes::registerAxis(e.axis);
                sky::VirtualAxes::set(e.axis, e.value);
                break;
            case RecordedEvent::Kind::Screen: sky::Screen::setSize(e.width, e.height); break;
        }
    }
    return frame.seconds;
}

}  // namespace skyrook
