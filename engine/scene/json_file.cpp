#include "engine/scene/json_file.h"

#include "engine/core/file_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace sky {
namespace {

// Thrown from the parser's events to stop at a nesting too deep to walk.
struct TooDeep {};

// Builds the document as the library's own reader does, following its events to know the JSON
// pointer of each key, so that a key written twice can be named, a fault the parser raises can be
// placed, and a nesting too deep can be refused before anything walks it. (The library's reader
// with a callback would do this too, but it searches the whole parent list at the end of every
// object, which makes a long list of objects quadratic to load.)
class WatchingReader {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

    WatchingReader(Json& out, const std::string& file, SceneErrors& errors) : dom_(out, true), file_(file), errors_(errors) {}

    bool null() { return element(), dom_.null(); }
    bool boolean(bool v) { return element(), dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return element(), dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return element(), dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& text) { return element(), dom_.number_float(v, text); }
    bool string(std::string& v) { return element(), dom_.string(v); }
    bool binary(Json::binary_t& v) { return element(), dom_.binary(v); }
    bool start_object(std::size_t size) { return open(true), dom_.start_object(size); }
    bool start_array(std::size_t size) { return open(false), dom_.start_array(size); }
    bool end_object() { return frames_.pop_back(), dom_.end_object(); }
    bool end_array() { return frames_.pop_back(), dom_.end_array(); }
    bool key(std::string& key) {
        Frame& top = frames_.back();
        top.key = key;
        if (!top.keys.insert(key).second)
            errors_.add(file_, pointer(), "the key " + shortName(key) + " is written twice in this object");
        return dom_.key(key);
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        return dom_.parse_error(position, token, e);
    }

    /// Where the value the parser is reading now sits: after a key, or the next element of a list.
    std::string pendingPointer() const {
        if (frames_.empty() || frames_.back().object) return pointer();
        std::string out;
        for (size_t i = 0; i + 1 < frames_.size(); ++i)
            out += frames_[i].object ? pointerStep(frames_[i].key) : pointerStep(frames_[i].index);
        return out + pointerStep(frames_.back().next);
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys{};
        std::string key{};
        size_t next = 0;  // lists: index of the next element
        size_t index = 0;
    };

    void element() {
        if (!frames_.empty() && !frames_.back().object) frames_.back().index = frames_.back().next++;
    }

    void open(bool object) {
        element();
        if (frames_.size() >= kMaxJsonDepth) throw TooDeep{};
        frames_.push_back({object});
    }

    std::string pointer() const {
        std::string out;
        for (const auto& f : frames_) out += f.object ? pointerStep(f.key) : pointerStep(f.index);
        return out;
    }

    Dom dom_;
    const std::string& file_;
    SceneErrors& errors_;
    std::vector<Frame> frames_;
};

}  // namespace

bool parseJsonText(const std::string& text, const std::string& file, Json& out, SceneErrors& errors) {
    const int before = errors.count();
    Json parsed;
    WatchingReader watcher(parsed, file, errors);
    try {
        Json::sax_parse(text, &watcher, Json::input_format_t::json, true, true);
        out = std::move(parsed);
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
    std::string why;
    if (readWholeFile(path, kMaxContentFileBytes, out, why)) return true;
    errors.add(path, "", why);
    return false;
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
