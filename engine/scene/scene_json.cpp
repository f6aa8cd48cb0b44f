#include "engine/scene/scene_json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sky {
namespace {

// Follows the parser's events to know the JSON pointer of each key, so that a key written twice
// can be named.
class DuplicateKeys {
public:
    DuplicateKeys(const std::string& file, SceneErrors& errors) : file_(file), errors_(errors) {}

    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                beginElement();
                frames_.push_back({true});
                break;
            case Json::parse_event_t::array_start:
                beginElement();
                frames_.push_back({false});
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                frames_.pop_back();
                break;
            case Json::parse_event_t::key: {
                Frame& top = frames_.back();
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second)
                    errors_.add(file_, pointer(), "the key \"" + top.key + "\" is written twice in this object");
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

    const std::string& file_;
    SceneErrors& errors_;
    std::vector<Frame> frames_;
};

}  // namespace

bool parseJsonText(const std::string& text, const std::string& file, Json& out, SceneErrors& errors) {
    const int before = errors.count();
    try {
        DuplicateKeys duplicates(file, errors);
        out = Json::parse(text, std::ref(duplicates), true, true);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 6: syntax error ..."
        std::string what = e.what();
        const auto at = what.find(" at line ");
        what = at == std::string::npos ? what : what.substr(at + 4);
        errors.add(file, "", what);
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
