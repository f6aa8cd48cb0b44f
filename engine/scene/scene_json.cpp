#include "engine/scene/scene_json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sky {
namespace {

// Thrown from the parser's callback to stop at a nesting too deep to walk.
struct TooDeep {};

// Follows the parser's events to know the JSON pointer of each key, so that a key written twice
// can be named, a fault the parser raises can be placed, and a nesting too deep can be refused
// before anything walks it.
class ParseWatcher {
public:
    ParseWatcher(const std::string& file, SceneErrors& errors) : file_(file), errors_(errors) {}

    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                beginElement();
                if (frames_.size() >= kMaxJsonDepth) throw TooDeep{};
                frames_.push_back({event == Json::parse_event_t::object_start});
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                frames_.pop_back();
                break;
            case Json::parse_event_t::key: {
                Frame& top = frames_.back();
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second)
                    errors_.add(file_, pointer(), "the key " + shortName(top.key) + " is written twice in this object");
                break;
            }
            case Json::parse_event_t::value:
                beginElement();
                break;
        }
        return true;
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys{};
        std::string key{};
        size_t next = 0;  // arrays: index of the next element
        size_t index = 0;
    };

    void beginElement() {
        if (!frames_.empty() && !frames_.back().object) frames_.back().index = frames_.back().next++;
    }

    std::string pointer() const {
        std::string out;
        for (const auto& f : frames_) out += f.object ? pointerStep(f.key) : pointerStep(f.index);
        return out;
    }

public:
    /// Where the value the parser is reading now sits: after a key, or the next element of a list.
    std::string pendingPointer() const {
        if (frames_.empty() || frames_.back().object) return pointer();
        std::string out;
        for (size_t i = 0; i + 1 < frames_.size(); ++i)
            out += frames_[i].object ? pointerStep(frames_[i].key) : pointerStep(frames_[i].index);
        return out + pointerStep(frames_.back().next);
    }

private:

    const std::string& file_;
    SceneErrors& errors_;
    std::vector<Frame> frames_;
};

}  // namespace

bool parseJsonText(const std::string& text, const std::string& file, Json& out, SceneErrors& errors) {
    const int before = errors.count();
    ParseWatcher watcher(file, errors);
    try {
        out = Json::parse(text, std::ref(watcher), true, true);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 6: syntax error ..."
        std::string what = e.what();
        const auto at = what.find(" at line ");
        what = at == std::string::npos ? what : what.substr(at + 4);
        // The parser echoes what it last read, which may be a whole long text.
        constexpr size_t kLongestMessage = 240;
        if (what.size() > kLongestMessage) what = what.substr(0, kLongestMessage) + "...";
        errors.add(file, "", what);
        return false;
    } catch (const TooDeep&) {
        errors.add(file, watcher.pendingPointer(),
                   "expected lists and objects nested at most " + std::to_string(kMaxJsonDepth) + " deep");
        return false;
    } catch (const Json::exception& e) {
        // A number beyond the range of a double: "[json.exception.out_of_range.406] number
        // overflow parsing '1e400'"; the parser gives no position, the watcher knows the place.
        std::string what = e.what();
        const auto start = what.find("] ");
        what = start == std::string::npos ? what : what.substr(start + 2);
        errors.add(file, watcher.pendingPointer(), shortened(what));
        return false;
    }
    return errors.count() == before;
}

bool readTextFile(const std::string& path, std::string& out, SceneErrors& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.add(path, "", std::string("cannot be read (") + std::strerror(errno) + ")");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool readJsonFile(const std::string& path, Json& out, SceneErrors& errors) {
    std::string text;
    return readTextFile(path, text, errors) && parseJsonText(text, path, out, errors);
}

std::string joinPath(const std::string& dir, const std::string& file) {
    if (dir.empty() || dir == ".") return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

}  // namespace sky
