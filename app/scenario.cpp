#include "app/scenario.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/schema.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"
#include "kits/ads/ad_mediation_manager.h"

namespace skyrook {
namespace {

using Words = std::vector<std::string>;
using Step = Scenario::Step;

std::map<std::string, ScenarioValue>& values() {
    static std::map<std::string, ScenarioValue> table;
    return table;
}

std::map<std::string, ScenarioSetting>& settings() {
    static std::map<std::string, ScenarioSetting> table;
    return table;
}

// ---- words and numbers -----------------------------------------------------------------------

// Words of a line: blanks separate them, double quotes keep blanks, \" and \\ escape. A list in
// square brackets is one word with its blanks (`[1, 2, 3]`, `["a b", "c"]`).
bool splitWords(const std::string& line, Words& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "a text in double quotes is not closed";
                return false;
            }
        } else {
            const bool list = line[i] == '[';
            int depth = 0;  // open brackets of a list
            bool quoted = false;
            while (i < line.size() && (depth > 0 || !std::isspace(static_cast<unsigned char>(line[i])))) {
                const char c = line[i++];
                word += c;
                if (!list) continue;
                if (quoted && c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    quoted = !quoted;
                } else if (!quoted && c == '[') {
                    ++depth;
                } else if (!quoted && c == ']' && depth > 0) {
                    --depth;
                }
            }
            if (depth > 0) {
                error = "a list in square brackets is not closed";
                return false;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::optional<double> number(const std::string& text) {
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string shortNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A limit as the error lines give it: whole numbers in full.
std::string limitText(double v) {
    std::ostringstream s;
    s.precision(15);
    s << v;
    return s.str();
}

// "" when `word` is a number from `least` to `most` (a whole one when `whole`), else the error of
// `what` ("frames needs a whole number from 0 to 1000000000, found 1e10").
std::string numberIn(const std::string& what, const std::string& word, double least, double most, bool whole = false) {
    const auto v = number(word);
    if (v && *v >= least && *v <= most && (!whole || std::floor(*v) == *v)) return {};
    return what + " needs " + (whole ? "a whole number" : "a number") + " from " + limitText(least) + " to " +
           limitText(most) + ", found " + word;
}

// Limits of what the words may say: frame counts and seconds that a run can reach, positions and
// velocities inside the world's reach, canvas moves inside a few screens, saved values in 32 bits.
constexpr double maxFrames = 1e9;
constexpr double maxSeconds = 1e6;
constexpr double maxWorld = 1e6;
constexpr double maxCanvas = 1e5;
constexpr double maxDragSteps = 10000;
constexpr double int32Least = std::numeric_limits<int>::min();
constexpr double int32Most = std::numeric_limits<int>::max();

std::string numbersIn(const std::string& what, const Words& w, size_t from, size_t to, double least, double most) {
    for (size_t i = from; i < to && i < w.size(); ++i)
        if (std::string e = numberIn(what, w[i], least, most); !e.empty()) return e;
    return {};
}

std::string knownKey(const std::string& key) {
    return sky::Input::canonicalKey(key).empty() ? "unknown key " + key + " (a letter, a digit, Space, Escape, Return, Up, F1, ...)"
                                                 : "";
}

std::string joined(const Words& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += words[i].find(' ') != std::string::npos || words[i].empty() ? "\"" + words[i] + "\"" : words[i];
    }
    return out;
}

std::string aritySays(const std::string& name, int least, int most, int count) {
    return "'" + name + "' takes " + std::to_string(least) + (least == most ? "" : " to " + std::to_string(most)) +
           " words, found " + std::to_string(count);
}

const std::set<std::string>& comparisons() {
    static const std::set<std::string> ops = {"==", "!=", "<", "<=", ">", ">="};
    return ops;
}

std::string comparison(const std::string& what, const std::string& op) {
    return comparisons().count(op) ? "" : what + " needs one of == != < <= > >=, found " + op;
}

bool compare(double actual, const std::string& op, double want) {
    const double eps = 1e-6 * std::max(1.0, std::abs(want));
    if (op == "==") return std::abs(actual - want) <= eps;
    if (op == "!=") return std::abs(actual - want) > eps;
    if (op == "<") return actual < want;
    if (op == "<=") return actual <= want + eps;
    if (op == ">") return actual > want;
    return actual >= want - eps;
}

// ---- one run ---------------------------------------------------------------------------------

// What the run had seen at a `mark`: checks `since` it look only at what came later.
struct Mark {
    double time = 0;
    size_t logLines = 0, soundRequests = 0, urls = 0, adRequests = 0;
};

class Player {
public:
    Player(sky::Engine& engine, const ScenarioOptions& options, const std::string& fileName)
        : engine(engine), options(options), keys(options.keyMap), fileName_(fileName) {}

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
        m.time = engine.realTime();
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

// The offline SDK's behaviours a script can choose, applied to every ad kind they concern.
const std::map<std::string, std::function<void(sky::AdBehaviour&)>>& adBehaviours() {
    static const std::map<std::string, std::function<void(sky::AdBehaviour&)>> table = {
        {"fill",
         [](sky::AdBehaviour& b) {
             for (auto* k : {&b.banner, &b.interstitial, &b.rewarded}) {
                 k->fills = true;
                 k->failLoad.reset();
                 k->failPlay.reset();
                 k->closeBeforeShown = false;
             }
         }},
        {"no-fill",
         [](sky::AdBehaviour& b) {
             for (auto* k : {&b.banner, &b.interstitial, &b.rewarded}) k->fills = false;
         }},
        {"load-failure",
         [](sky::AdBehaviour& b) {
             for (auto* k : {&b.banner, &b.interstitial, &b.rewarded}) k->failLoad = "load failure";
         }},
        {"play-failure", [](sky::AdBehaviour& b) { b.rewarded.failPlay = "play failure"; }},
        {"closed-early", [](sky::AdBehaviour& b) { b.rewarded.closeBeforeShown = true; }},
    };
    return table;
}

void Player::applyAdBehaviour() const {
    if (adBehaviour.empty()) return;
    if (auto* ads = sky::AdMediationManager::current()) adBehaviours().at(adBehaviour)(ads->behaviour);
}

// ---- component fields and operations, by schema --------------------------------------------

// "Component.member": the registered type and the member's name.
struct Member {
    const sky::ComponentType* type = nullptr;
    std::string name;
};

Member memberOf(const std::string& word) {
    const size_t dot = word.find('.');
    if (dot == std::string::npos) return {};
    return {sky::ComponentRegistry::global().find(word.substr(0, dot)), word.substr(dot + 1)};
}

std::string checkMember(const std::string& what, const std::string& word, bool operation) {
    const Member m = memberOf(word);
    if (word.find('.') == std::string::npos)
        return what + " needs Component." + (operation ? "operation" : "field") + ", found " + word;
    if (m.type == nullptr) return "no component type named " + word.substr(0, word.find('.'));
    std::string names;
    if (operation) {
        if (m.type->operation(m.name)) return {};
        for (const auto& o : m.type->operations) names += (names.empty() ? "" : " ") + o.name;
        return m.type->name + " has no operation " + m.name + " (its operations: " + names + ")";
    }
    if (m.type->field(m.name)) return {};
    for (const auto& f : m.type->fields) names += (names.empty() ? "" : " ") + f.name;
    return m.type->name + " has no field " + m.name + " (its fields: " + names + ")";
}

std::string knownType(const std::string& name) {
    return sky::ComponentRegistry::global().find(name) ? "" : "no component type named " + name;
}

sky::Component* componentOn(sky::SceneObject& object, const sky::ComponentType& type) {
    for (const auto& c : object.components())
        if (type.isInstance(*c)) return c.get();
    return nullptr;
}

// A script's VALUE as a scene file would give it: JSON when it reads as JSON (numbers, true,
// false, lists), else the word as a text.
sky::Json jsonOf(const std::string& word) {
    try {
        sky::Json j = sky::Json::parse(word);
        if (!j.is_string() && !j.is_object()) return j;
    } catch (const std::exception&) {
    }
    return word;
}

// Numbers compare with a small tolerance, lists number by number; everything else exactly.
bool jsonEqual(const sky::Json& a, const sky::Json& b) {
    if (a.is_number() && b.is_number()) return compare(a.get<double>(), "==", b.get<double>());
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

bool numericField(const sky::FieldInfo& f) { return f.expected == "a number" || f.expected == "a whole number"; }

// Resolves the paths a field value or an operation's argument names, in the running scene.
class ScriptFieldReader : public sky::FieldReader {
public:
    explicit ScriptFieldReader(const Player& player) : player_(player) {}
    std::string failure;
    void fail(const std::string& expected) override {
        if (failure.empty()) failure = expected;
    }
    sky::SceneObject* object(const std::string& path) override;
    sky::Component* component(const std::string& path, const sky::ComponentType& type) override {
        sky::SceneObject* o = object(path.substr(0, path.rfind(':')));
        sky::Component* c = o ? componentOn(*o, type) : nullptr;
        if (o != nullptr && c == nullptr) fail("a " + type.name + " on " + path);
        return c;
    }
    bool binding(const sky::Json&, sky::Binding&) override {
        fail("a value a script can set (not a call list)");
        return false;
    }
    std::string contentDir() const override { return {}; }

private:
    const Player& player_;
};

sky::SceneObject* ScriptFieldReader::object(const std::string& path) {
    sky::SceneObject* o = player_.object(path.starts_with("@") ? path.substr(1) : path);
    if (o == nullptr) fail("an object path that exists (" + path + ")");
    return o;
}

// The component that a field or operation step names on its object, or a failure.
sky::Component* memberTarget(Player& p, const Step& s, const Member& m) {
    sky::SceneObject* o = p.object(s.words[1]);
    if (o == nullptr) return p.noObject(s, s.words[1]), nullptr;
    sky::Component* c = componentOn(*o, *m.type);
    if (c == nullptr) p.fail(s, "no " + m.type->name + " on " + s.words[1]);
    return c;
}

// ---- conditions ------------------------------------------------------------------------------

// A condition's words after its name, and the mark named by a trailing `since NAME`.
struct Condition {
    const std::string& name;
    Words args;
    const Mark* since = nullptr;
};

struct CheckKind {
    std::vector<std::string> names;
    std::string usage;  // Markdown, as docs/scenarios.md shows it
    std::string holds;
    int least = 0, most = 0;
    bool since = false;  // takes a trailing `since MARK`
    std::function<std::string(const std::string& name, const Words& args)> check;
    std::function<bool(Player&, const Condition&, std::string& found)> test;
};

// Log lines written since `c.since` (or since the run began) that contain `fragment`, as indices.
std::vector<size_t> logLinesWith(const Player& p, const Condition& c, const std::string& fragment) {
    std::vector<size_t> at;
    const auto& lines = p.log.lines();
    for (size_t i = c.since ? c.since->logLines : 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) at.push_back(i);
    return at;
}

// Requests to play `clip` (any clip for nullptr) since `c.since`.
size_t soundRequests(const Condition& c, const std::string* clip) {
    auto* audio = sky::AudioSystem::find();
    if (audio == nullptr) return 0;
    const auto& requests = audio->requests();
    size_t n = 0;
    for (size_t i = c.since ? c.since->soundRequests : 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        if ((r.kind == sky::AudioRequest::Kind::Play || r.kind == sky::AudioRequest::Kind::OneShot) &&
            (clip == nullptr || r.clip == *clip))
            ++n;
    }
    return n;
}

bool soundRequested(const Condition& c, const std::string* clip) { return soundRequests(c, clip) > 0; }

bool urlOpened(const Condition& c, const std::string* address) {
    const auto& urls = sky::Platform::openedUrls();
    for (size_t i = c.since ? c.since->urls : 0; i < urls.size(); ++i)
        if (address == nullptr || urls[i] == *address) return true;
    return false;
}

// `ad` and `no-ad` words: KIND [unit UNIT] ["PARAMETERS"].
struct AdQuery {
    std::string kind, unit, parameters;
    bool withUnit = false, withParameters = false;
};

AdQuery adQuery(const Words& args) {
    AdQuery q;
    size_t i = 0;
    if (i < args.size()) q.kind = args[i++];
    if (i + 1 < args.size() && args[i] == "unit") q.unit = args[i + 1], q.withUnit = true, i += 2;
    if (i < args.size()) q.parameters = args[i], q.withParameters = true;
    return q;
}

std::string checkAdWords(const std::string& name, const Words& args) {
    if (args.empty()) return name == "ad" ? "ad needs a request kind (ShowInterstitial, ShowBanner, ...)" : "";
    size_t rest = args.size() - 1;
    if (rest >= 2 && args[1] == "unit") rest -= 2;
    if (rest > 1 || (args.size() >= 2 && args[1] == "unit" && args.size() < 3))
        return name + " takes KIND [unit UNIT] [\"PARAMETERS\"]";
    static const std::set<std::string> kinds = [] {
        std::set<std::string> k;
        for (int i = 0; i <= static_cast<int>(sky::AdRequestKind::ShowRewardedVideo); ++i)
            k.insert(sky::adRequestKindName(static_cast<sky::AdRequestKind>(i)));
        return k;
    }();
    if (!kinds.count(args[0])) {
        std::string list;
        for (const auto& k : kinds) list += (list.empty() ? "" : " ") + k;
        return "unknown ad request kind " + args[0] + " (one of " + list + ")";
    }
    return {};
}

// The matching ad requests since the mark; `found` tells what came closest.
bool adRequested(const Condition& c, std::string& found) {
    auto* ads = sky::AdMediationManager::current();
    found = "no such request";
    if (ads == nullptr) return found = "no ad SDK", false;
    const AdQuery q = adQuery(c.args);
    const auto& requests = ads->requests();
    for (size_t i = c.since ? std::min(c.since->adRequests, requests.size()) : 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        if (!q.kind.empty() && sky::adRequestKindName(r.kind) != q.kind) continue;
        if (q.withUnit && r.adUnit != q.unit) {
            found = "requests for other ad units (" + r.adUnit + ")";
            continue;
        }
        if (q.withParameters && r.parameters.find(q.parameters) == std::string::npos) {
            found = "requests with other parameters (" + r.parameters + ")";
            continue;
        }
        found = "a request";
        return true;
    }
    return false;
}

std::string checkColour(const std::string&, const Words& args) {
    if (args.size() == 2) return {};
    if (args.size() == 3) return "color needs a name or 3 or 4 numbers";
    for (size_t i = 1; i < args.size(); ++i)
        if (!number(args[i])) return "color needs 3 or 4 numbers, found " + args[i];
    return numbersIn("color", args, 1, args.size(), 0, 255);
}

bool colourMatches(Player& p, const Condition& c, std::string& found) {
    sky::SceneObject* o = p.object(c.args[0]);
    if (o == nullptr) return found = "no such object", false;
    sky::Color actual;
    if (auto* t = o->get<sky::Text>())
        actual = t->color;
    else if (auto* i = o->get<sky::Image>())
        actual = i->color;
    else
        return found = "no text or image on it", false;
    sky::Color want;
    const size_t given = c.args.size() - 1;  // a name, or 3 or 4 channels
    if (given == 1) {
        if (!sky::namedColor(c.args[1], want)) return found = "an unknown colour name", false;
    } else {
        float ch[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < given; ++i) ch[i] = static_cast<float>(*number(c.args[1 + i]));
        const bool bytes = ch[0] > 1 || ch[1] > 1 || ch[2] > 1 || ch[3] > 1;
        const float k = bytes ? 255.0f : 1.0f;
        want = {ch[0] / k, ch[1] / k, ch[2] / k, given == 4 ? ch[3] / k : 1.0f};
    }
    std::ostringstream s;
    s << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ")";
    found = s.str();
    const float tolerance = 0.5f / 255.0f;
    return std::abs(actual.r - want.r) <= tolerance && std::abs(actual.g - want.g) <= tolerance &&
           std::abs(actual.b - want.b) <= tolerance && std::abs(actual.a - want.a) <= tolerance;
}

// The three numbers X Y Z [TOLERANCE] of a transform check against the object's world position or
// world Euler angles (degrees, each compared on the circle).
bool vectorMatches(Player& p, const Condition& c, std::string& found) {
    sky::SceneObject* o = p.object(c.args[0]);
    if (o == nullptr) return found = "no such object", false;
    const bool angles = c.name == "rotation";
    const sky::Vec3 actual = angles ? o->eulerAngles() : o->position();
    const double tolerance = c.args.size() > 4 ? *number(c.args[4]) : angles ? 0.5 : 0.01;
    std::ostringstream s;
    s << "(" << actual.x + 0.0f << ", " << actual.y + 0.0f << ", " << actual.z + 0.0f << ")";  // no -0
    found = s.str();
    for (int i = 0; i < 3; ++i) {
        double d = std::abs(actual[i] - *number(c.args[1 + i]));
        if (angles) d = std::abs(std::remainder(d, 360.0));
        if (d > tolerance) return false;
    }
    return true;
}

std::string checkVector(const std::string& name, const Words& args) {
    if (std::string e = numbersIn(name, args, 1, 4, -maxWorld, maxWorld); !e.empty()) return e;
    return args.size() > 4 ? numberIn(name + " tolerance", args[4], 0, maxWorld) : "";
}

std::optional<double> namedValue(Player& p, const std::string& name) {
    if (name == "time") return p.engine.time();
    if (name == "timescale") return p.engine.timeScale();
    if (name == "frame") return static_cast<double>(p.engine.frame());
    if (auto it = p.remembered.find(name); it != p.remembered.end()) return it->second;
    if (auto it = values().find(name); it != values().end()) return it->second();
    // PATH.x, PATH.y or PATH.z: an object's world position.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 2 != name.size()) return std::nullopt;
    const size_t axis = std::string_view("xyz").find(name[dot + 1]);
    sky::SceneObject* o = axis == std::string_view::npos ? nullptr : p.object(name.substr(0, dot));
    if (o == nullptr) return std::nullopt;
    return o->position()[static_cast<int>(axis)];
}

const std::vector<CheckKind>& checkKinds() {
    static const std::vector<CheckKind> table = {
        {{"shown", "hidden"}, "`shown PATH`, `hidden PATH`", "the object is (not) shown in the tree", 1, 1, false, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             if (o == nullptr) return found = "no such object", false;
             const bool shown = o->shownInTree();
             found = shown ? "shown" : "hidden";
             return shown == (c.name == "shown");
         }},
        {{"text"}, "`text PATH \"TEXT\"`", "the object's Text reads exactly TEXT", 2, 2, false, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             auto* text = o ? o->get<sky::Text>() : nullptr;
             if (text == nullptr) return found = o ? "no text on it" : "no such object", false;
             found = "\"" + text->text + "\"";
             return text->text == c.args[1];
         }},
        {{"color"}, "`color PATH COLOUR`",
         "its Text or Image has the colour: a name (`white`, `orange`, ...) or `r g b [a]` in 0..1 or 0..255", 2, 5,
         false, checkColour, colourMatches},
        {{"position"}, "`position PATH X Y Z [TOLERANCE]`",
         "the object's world position is within TOLERANCE (0.01 by default) of (X, Y, Z) on each axis", 4, 5, false,
         checkVector, vectorMatches},
        {{"rotation"}, "`rotation PATH X Y Z [TOLERANCE]`",
         "the object's world Euler angles are within TOLERANCE degrees (0.5 by default) of (X, Y, Z)", 4, 5, false,
         checkVector, vectorMatches},
        {{"pref"}, "`pref KEY N`, `pref KEY absent`", "the saved value is N (an absent key reads 0), or the key is not saved", 2,
         2, false,
         [](const std::string&, const Words& args) {
             return args[1] == "absent" ? "" : numberIn("pref", args[1], int32Least, int32Most, true);
         },
         [](Player&, const Condition& c, std::string& found) {
             const bool saved = sky::Prefs::hasKey(c.args[0]);
             const int actual = sky::Prefs::getInt(c.args[0]);
             found = std::to_string(actual);
             if (c.args[1] == "absent") return !saved;
             return actual == static_cast<int>(*number(c.args[1]));
         }},
        {{"log", "no-log"}, "`log \"FRAGMENT\"`, `no-log \"FRAGMENT\"`",
         "a log line containing FRAGMENT has (not) been written since the script began", 1, 1, true, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             const bool seen = !logLinesWith(p, c, c.args[0]).empty();
             found = seen ? "such a line" : "no such line";
             return seen == (c.name == "log");
         }},
        {{"count"}, "`count log \"FRAGMENT\" OP N`, `count sound \"CLIP\" OP N`",
         "the number of log lines containing FRAGMENT, or of requests to play the clip, compared with N", 4, 4, true,
         [](const std::string&, const Words& args) {
             if (args[0] != "log" && args[0] != "sound")
                 return std::string("count counts log lines or sound requests: count log \"FRAGMENT\" OP N, count sound \"CLIP\" OP N");
             if (std::string e = comparison("count", args[2]); !e.empty()) return e;
             return numberIn("count", args[3], 0, int32Most, true);
         },
         [](Player& p, const Condition& c, std::string& found) {
             const bool sounds = c.args[0] == "sound";
             const size_t n = sounds ? soundRequests(c, &c.args[1]) : logLinesWith(p, c, c.args[1]).size();
             found = std::to_string(n) + (sounds ? " requests" : " lines");
             return compare(static_cast<double>(n), c.args[2], *number(c.args[3]));
         }},
        {{"order"}, "`order log \"FIRST\" \"THEN\"`",
         "a log line containing FIRST was written, and after it one containing THEN", 3, 3, true,
         [](const std::string&, const Words& args) {
             return args[0] == "log" ? "" : std::string("order compares log lines: order log \"FIRST\" \"THEN\"");
         },
         [](Player& p, const Condition& c, std::string& found) {
             const auto first = logLinesWith(p, c, c.args[1]);
             const auto then = logLinesWith(p, c, c.args[2]);
             if (first.empty()) return found = "no line with the first", false;
             if (then.empty()) return found = "no line with the second", false;
             found = "the second first";
             return then.back() > first.front();
         }},
        {{"elapsed"}, "`elapsed since MARK OP S`", "the seconds since the mark compared with S", 4, 4, false,
         [](const std::string&, const Words& args) {
             if (args[0] != "since") return std::string("elapsed needs since MARK OP S");
             if (std::string e = comparison("elapsed", args[2]); !e.empty()) return e;
             return numberIn("elapsed", args[3], 0, maxSeconds);
         },
         [](Player& p, const Condition& c, std::string& found) {
             const double s = p.engine.realTime() - p.marks.at(c.args[1]).time;
             found = shortNumber(s) + " s";
             return compare(s, c.args[2], *number(c.args[3]));
         }},
        {{"field"}, "`field PATH Component.field OP VALUE`",
         "a described field of the object's component compared with VALUE: numbers with any OP, true/false, texts, enum "
         "names and lists (`[1, 2, 3]`) with `==` or `!=`",
         4, 4, false,
         [](const std::string&, const Words& args) {
             if (std::string e = checkMember("field", args[1], false); !e.empty()) return e;
             if (std::string e = comparison("field", args[2]); !e.empty()) return e;
             const sky::FieldInfo& f = *memberOf(args[1]).type->field(memberOf(args[1]).name);
             if (!f.write) return args[1] + " holds " + f.expected + ", which scripts cannot read";
             if (!numericField(f) && args[2] != "==" && args[2] != "!=")
                 return args[1] + " holds " + f.expected + ": only == and != compare it";
             if (numericField(f) && !number(args[3])) return args[1] + " holds a number, found " + args[3];
             return std::string();
         },
         [](Player& p, const Condition& c, std::string& found) {
             const Member m = memberOf(c.args[1]);
             sky::SceneObject* o = p.object(c.args[0]);
             sky::Component* component = o ? componentOn(*o, *m.type) : nullptr;
             if (component == nullptr) return found = o ? "no " + m.type->name + " on it" : "no such object", false;
             sky::Json actual;
             m.type->field(m.name)->write(*component, actual);
             found = actual.dump();
             const sky::Json want = jsonOf(c.args[3]);
             if (actual.is_number() && want.is_number())
                 return compare(actual.get<double>(), c.args[2], want.get<double>());
             return jsonEqual(actual, want) == (c.args[2] == "==");
         }},
        {{"scene"}, "`scene NAME`", "the current scene", 1, 1, false, nullptr,
         [](Player&, const Condition& c, std::string& found) {
             found = sky::Scenes::get().currentName();
             return found == c.args[0];
         }},
        {{"value"}, "`value NAME OP NUMBER`",
         "a game value compared with `==`, `!=`, `<`, `<=`, `>`, `>=`: `time`, `timescale`, `frame`, the game's values "
         "(`levelNo`, `isGameStarted`, `isGamePause`, `isGameOver`, `levelComplete`, `levelFailed`, `hitCount`, "
         "`timeLeft`, `isRewardedLoaded`, `masterVolume`, `heroX`, `heroY`, `heroZ`, `dishYaw`, `dishTilt`, `mapX`, "
         "`mapY`, `mapZoom`), an object's world position `PATH.x`, `PATH.y`, `PATH.z`, or a number kept by `remember`",
         3, 3, false,
         [](const std::string&, const Words& args) {
             if (std::string e = comparison("value", args[1]); !e.empty()) return e;
             return number(args[2]) ? "" : "value needs a number, found " + args[2];
         },
         [](Player& p, const Condition& c, std::string& found) {
             const auto actual = namedValue(p, c.args[0]);
             if (!actual) return found = "no value named " + c.args[0], false;
             found = shortNumber(*actual);
             return compare(*actual, c.args[1], *number(c.args[2]));
         }},
        {{"url", "no-url"}, "`url \"ADDRESS\"`, `no-url [\"ADDRESS\"]`",
         "the address (or, for `no-url` without one, any address) was (not) handed to the platform's opener", 0, 1, true,
         [](const std::string& name, const Words& args) {
             return name == "url" && args.empty() ? std::string("url needs an address") : "";
         },
         [](Player&, const Condition& c, std::string& found) {
             const auto& urls = sky::Platform::openedUrls();
             found = urls.empty() ? "no address" : "\"" + urls.back() + "\"";
             const bool opened = urlOpened(c, c.args.empty() ? nullptr : &c.args[0]);
             return opened == (c.name == "url");
         }},
        {{"sound", "no-sound"}, "`sound \"CLIP\"`, `no-sound [\"CLIP\"]`",
         "the audio layer was (not) asked to play the clip (for `no-sound` without one, any clip)", 0, 1, true,
         [](const std::string& name, const Words& args) {
             return name == "sound" && args.empty() ? std::string("sound needs a clip") : "";
         },
         [](Player&, const Condition& c, std::string& found) {
             const bool played = soundRequested(c, c.args.empty() ? nullptr : &c.args[0]);
             found = played ? "a request" : "no such request";
             return played == (c.name == "sound");
         }},
        {{"ad", "no-ad"}, "`ad KIND [unit UNIT] [\"PARAMETERS\"]`, `no-ad [KIND [unit UNIT] [\"PARAMETERS\"]]`",
         "the ad SDK was (not) asked for KIND (`ShowInterstitial`, `ShowBanner`, ...; for `no-ad` without one, anything), "
         "for the ad unit UNIT, with PARAMETERS among its parameters (`show=false`)",
         0, 4, true, checkAdWords,
         [](Player&, const Condition& c, std::string& found) {
             const bool asked = adRequested(c, found);
             return asked == (c.name == "ad");
         }},
        {{"muted", "unmuted"}, "`muted PATH`, `unmuted PATH`", "the object's audio source is (not) muted", 1, 1, false,
         nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             auto* source = o ? o->get<sky::AudioSource>() : nullptr;
             if (source == nullptr) return found = o ? "no audio source on it" : "no such object", false;
             found = source->mute ? "muted" : "unmuted";
             return source->mute == (c.name == "muted");
         }},
        {{"enabled", "disabled"}, "`enabled PATH Component`, `disabled PATH Component`",
         "the object's component of that type is (not) enabled", 2, 2, false,
         [](const std::string&, const Words& args) { return knownType(args[1]); },
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             sky::Component* component = o ? componentOn(*o, *sky::ComponentRegistry::global().find(c.args[1])) : nullptr;
             if (component == nullptr) return found = o ? "no " + c.args[1] + " on it" : "no such object", false;
             found = component->enabled() ? "enabled" : "disabled";
             return component->enabled() == (c.name == "enabled");
         }},
        {{"tag"}, "`tag PATH TAG`", "the object's tag is TAG (`Untagged` when none was given)", 2, 2, false, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             if (o == nullptr) return found = "no such object", false;
             found = o->tag();
             return o->tag() == c.args[1];
         }},
        {{"parameter"}, "`parameter PATH NAME OP VALUE`",
         "a parameter of the object's Animator compared with VALUE: float and int parameters with any OP, bool and "
         "trigger parameters with `true` or `false` and `==` or `!=`",
         4, 4, false,
         [](const std::string&, const Words& args) {
             if (std::string e = comparison("parameter", args[2]); !e.empty()) return e;
             if (args[3] == "true" || args[3] == "false")
                 return args[2] == "==" || args[2] == "!=" ? "" : std::string("parameter compares true and false with == or !=");
             return number(args[3]) ? "" : "parameter needs a number, true or false, found " + args[3];
         },
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             auto* animator = o ? o->get<sky::Animator>() : nullptr;
             if (animator == nullptr) return found = o ? "no Animator on it" : "no such object", false;
             const auto now = animator->parameterNow(c.args[1]);
             if (!now) return found = "no parameter named " + c.args[1], false;
             const bool flag = now->first == sky::AnimatorParameterType::Bool || now->first == sky::AnimatorParameterType::Trigger;
             found = flag ? (now->second != 0 ? "true" : "false") : shortNumber(now->second);
             const bool wantsFlag = c.args[3] == "true" || c.args[3] == "false";
             if (flag != wantsFlag) return found += flag ? " (a bool)" : " (a number)", false;
             const double want = wantsFlag ? (c.args[3] == "true" ? 1 : 0) : *number(c.args[3]);
             return compare(now->second, c.args[2], want);
         }},
        {{"quit"}, "`quit`", "the game asked to quit", 0, 0, false, nullptr,
         [](Player&, const Condition&, std::string& found) {
             found = sky::Platform::quitRequested() ? "a quit" : "no quit";
             return sky::Platform::quitRequested();
         }},
    };
    return table;
}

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

// A condition's words from `at` up to `end`; `known` are the marks made by earlier lines.
std::string checkCondition(const Words& w, size_t at, size_t end, const std::set<std::string>& known) {
    const CheckKind* kind = findKind(checkKinds(), w[at]);
    if (kind == nullptr) return "unknown check '" + w[at] + "' (the checks: " + namesOf(checkKinds()) + ")";
    Words args(w.begin() + static_cast<long>(at) + 1, w.begin() + static_cast<long>(end));
    if (kind->since && args.size() >= 2 && args[args.size() - 2] == "since") {
        if (!known.count(args.back())) return "no mark " + args.back() + " before this line";
        args.resize(args.size() - 2);
    }
    if (w[at] == "elapsed" && args.size() >= 2 && !known.count(args[1])) return "no mark " + args[1] + " before this line";
    const int count = static_cast<int>(args.size());
    if (count < kind->least || count > kind->most) return aritySays(w[at], kind->least, kind->most, count);
    return kind->check ? kind->check(w[at], args) : "";
}

bool test(Player& p, const Words& w, size_t at, size_t end, std::string& found) {
    const CheckKind* kind = findKind(checkKinds(), w[at]);
    Condition c{w[at], Words(w.begin() + static_cast<long>(at) + 1, w.begin() + static_cast<long>(end))};
    if (kind->since && c.args.size() >= 2 && c.args[c.args.size() - 2] == "since") {
        c.since = &p.marks.at(c.args.back());
        c.args.resize(c.args.size() - 2);
    }
    return kind->test(p, c, found);
}

// ---- steps -----------------------------------------------------------------------------------

struct StepKind {
    std::vector<std::string> names;
    std::string usage;  // Markdown, as docs/scenarios.md shows it
    std::string does;
    int least = 0, most = 0;
    std::function<std::string(const Words&)> check;  // "" when the words are good
    std::function<bool(Player&, const Step&)> run;
    bool input = false;  // may stand in a together block
    bool block = false;  // its body runs up to the next `end`
};

// The end of an until line's condition: before "within S" and "as MARK".
struct UntilWords {
    size_t end;
    double limit = 30;
    std::string mark;
};

UntilWords untilWords(const Words& w) {
    UntilWords u{w.size()};
    if (u.end >= 4 && w[u.end - 2] == "as") u.mark = w[u.end - 1], u.end -= 2;
    if (u.end >= 4 && w[u.end - 2] == "within") u.limit = number(w[u.end - 1]).value_or(0), u.end -= 2;
    return u;
}

bool pointerStep(Player& p, const Step& step) {
    const Words& w = step.words;
    const std::string& command = w[0];
    sky::SceneObject* target = p.object(w[1]);
    if (target == nullptr) return p.noObject(step, w[1]);
    auto& ui = p.ui();
    bool ok = false;
    long long frames = 1;
    if (command == "press") ok = ui.press(*target);
    if (command == "release") ok = ui.release(*target);
    if (command == "click") ok = ui.click(*target);
    if (command == "drag" || command == "hold-drag") {
        const int steps = w.size() > 4 ? static_cast<int>(*number(w[4])) : 10;
        const sky::Vec2 delta{static_cast<float>(*number(w[2])), static_cast<float>(*number(w[3]))};
        ok = command == "drag" ? ui.drag(*target, delta, steps) : ui.holdDrag(*target, delta, steps);
        frames = steps + (command == "drag" ? 2 : 1);
    }
    if (!ok) return p.fail(step, "cannot " + command + " " + w[1] + ": " + ui.lastError());
    p.frames(frames);
    return true;
}

bool canvasPointStep(Player& p, const Step& step) {
    const sky::Vec2 at{static_cast<float>(*number(step.words[1])), static_cast<float>(*number(step.words[2]))};
    auto& ui = p.ui();
    if (!(step.words[0] == "press-at" ? ui.pressAt(at) : ui.releaseAt(at)))
        return p.fail(step, "cannot " + step.words[0] + " " + joined(step.words, 1, 3) + ": " + ui.lastError());
    p.frames(1);
    return true;
}

bool keyStep(Player& p, const Step& step) {
    const std::string& command = step.words[0];
    auto& input = sky::Input::get();
    if (command != "let-go") input.pressKey(step.words[1]);
    if (command != "hold") input.releaseKey(step.words[1]);
    p.frames(1);
    return true;
}

// A key of the window's key map: `key` goes down before one frame and up before the next, as a
// quick tap on a keyboard reaches the window; `key-down` and `key-up` one frame each.
bool keyMapStep(Player& p, const Step& step) {
    if (!p.keys) return p.fail(step, "cannot " + step.words[0] + " " + step.words[1] + ": " + p.options.keyMapMissing);
    const std::string& command = step.words[0];
    const std::string key = sky::Input::canonicalKey(step.words[1]);
    if (command != "key-up") {
        if (p.keys->keysDown().contains(key)) return p.fail(step, "cannot press " + key + ": it is held already (key-up first)");
        p.keys->keyDown(key, p.engine);
        p.frames(1);
    }
    if (command != "key-down") {
        if (!p.keys->keysDown().contains(key)) return p.fail(step, "cannot let go of " + key + ": it is not held");
        p.keys->keyUp(key, p.engine);
        p.frames(1);
    }
    return true;
}

// What `remember` and `print` read from word 2 on: a value as `value` names it, or a described
// field (PATH Component.field). Its text; `asNumber` when it is a number. False with the step
// failed when there is no such value.
bool readNow(Player& p, const Step& s, std::string& text, std::optional<double>& asNumber) {
    const Words& w = s.words;
    if (w.size() == 3) {
        asNumber = namedValue(p, w[2]);
        if (!asNumber) return p.fail(s, "no value named " + w[2]);
        text = shortNumber(*asNumber);
        return true;
    }
    const Member m = memberOf(w[3]);
    sky::SceneObject* o = p.object(w[2]);
    if (o == nullptr) return p.noObject(s, w[2]);
    sky::Component* c = componentOn(*o, *m.type);
    if (c == nullptr) return p.fail(s, "no " + m.type->name + " on " + w[2]);
    sky::Json value;
    m.type->field(m.name)->write(*c, value);
    text = value.dump();
    if (value.is_number()) asNumber = value.get<double>();
    if (value.is_boolean()) asNumber = value.get<bool>() ? 1 : 0;
    return true;
}

// `remember` and `print` take NAME VALUE or NAME PATH Component.field (a field scripts can read).
std::string checkReadWords(const Words& w) {
    if (w.size() == 3) return {};
    if (std::string e = checkMember(w[0], w[3], false); !e.empty()) return e;
    const sky::FieldInfo& f = *memberOf(w[3]).type->field(memberOf(w[3]).name);
    return f.write ? "" : w[3] + " holds " + f.expected + ", which scripts cannot read";
}

bool untilStep(Player& p, const Step& step) {
    const Words& w = step.words;
    const UntilWords u = untilWords(w);
    std::string found;
    const double startedAt = p.engine.realTime();
    while (!test(p, w, 1, u.end, found)) {
        if (p.stopped) return p.windowClosed(step);
        if (p.engine.realTime() - startedAt >= u.limit)
            return p.fail(step, "waited " + shortNumber(u.limit) + " s for " + joined(w, 1, u.end) + ", found " + found);
        p.frame();
    }
    if (!u.mark.empty()) p.marks[u.mark] = p.now();
    return true;
}

const std::vector<StepKind>& stepKinds() {
    static const std::vector<StepKind> table = {
        {{"frames"}, "`frames N`", "runs N frames of the frame time (1/60 s unless `--frame-time`)", 1, 1,
         [](const Words& w) { return numberIn("frames", w[1], 0, maxFrames, true); },
         [](Player& p, const Step& s) {
             p.frames(static_cast<long long>(*number(s.words[1])));
             return true;
         }},
        {{"wait"}, "`wait S`", "runs frames for S seconds", 1, 1,
         [](const Words& w) { return numberIn("wait", w[1], 0, maxSeconds); },
         [](Player& p, const Step& s) {
             p.frames(static_cast<long long>(std::ceil(*number(s.words[1]) / p.options.frameTime - 1e-6)));
             return true;
         }},
        {{"press", "release", "click"}, "`press PATH`, `release PATH`, `click PATH`",
         "a pointer down, up, or both on the UI object's centre, through the real pointer routing (an overlay in front "
         "takes the press); one frame",
         1, 1, nullptr, pointerStep, true},
        {{"press-at", "release-at"}, "`press-at X Y`, `release-at X Y`",
         "a pointer down, or the last pointer pressed up, at a point of the 1280 x 720 canvas (from the bottom left); one "
         "frame",
         2, 2, [](const Words& w) { return numbersIn(w[0], w, 1, 3, -maxCanvas, maxCanvas); }, canvasPointStep, true},
        {{"drag"}, "`drag PATH DX DY [STEPS]`", "press, move by (DX, DY) canvas units in STEPS frames (10 by default), release",
         3, 4,
         [](const Words& w) {
             if (std::string e = numbersIn("drag", w, 2, 4, -maxCanvas, maxCanvas); !e.empty()) return e;
             return w.size() > 4 ? numberIn("drag", w[4], 1, maxDragSteps, true) : "";
         },
         pointerStep},
        {{"hold-drag"}, "`hold-drag PATH DX DY [STEPS]`",
         "as `drag`, but the pointer stays down at the end (`release PATH` or `release-at X Y` lifts it)", 3, 4,
         [](const Words& w) {
             if (std::string e = numbersIn("hold-drag", w, 2, 4, -maxCanvas, maxCanvas); !e.empty()) return e;
             return w.size() > 4 ? numberIn("hold-drag", w[4], 1, maxDragSteps, true) : "";
         },
         pointerStep},
        {{"hold", "let-go", "tap"}, "`hold KEY`, `let-go KEY`, `tap KEY`",
         "key down, up, or both in one frame, in the engine's input only (`Escape` is the back key)", 1, 1,
         [](const Words& w) { return knownKey(w[1]); }, keyStep, true},
        {{"key", "key-down", "key-up"}, "`key NAME`, `key-down NAME`, `key-up NAME`",
         "a key of the window's key map (content/config/keymap.json), exactly as the window plays it: it works the "
         "control its table names (Return, P, R, F, Space, ...) and W A S D or the arrows walk with the on-screen stick; "
         "`key` goes down for one frame and up the next, `key-down` and `key-up` one frame each (hold a key across "
         "other steps)",
         1, 1, [](const Words& w) { return knownKey(w[1]); }, keyMapStep, true},
        {{"axis"}, "`axis NAME VALUE`", "sets a virtual axis (\"Horizontal\", \"Vertical\") to VALUE, -1 to 1", 2, 2,
         [](const Words& w) { return numberIn("axis", w[2], -1, 1); },
         [](Player&, const Step& s) {
             if (!sky::VirtualAxes::exists(s.words[1])) sky::VirtualAxes::registerAxis(s.words[1]);
             sky::VirtualAxes::set(s.words[1], static_cast<float>(*number(s.words[2])));
             return true;
         }},
        {{"place", "rotate", "push"}, "`place PATH X Y Z`, `rotate PATH X Y Z`, `push PATH VX VY VZ`",
         "a tester's hand: moves an object to a world position, turns it to world Euler angles (degrees), or gives its "
         "rigid body a velocity change",
         4, 4, [](const Words& w) { return numbersIn(w[0], w, 2, 5, -maxWorld, maxWorld); },
         [](Player& p, const Step& s) {
             sky::SceneObject* target = p.object(s.words[1]);
             if (target == nullptr) return p.noObject(s, s.words[1]);
             const sky::Vec3 v{static_cast<float>(*number(s.words[2])), static_cast<float>(*number(s.words[3])),
                               static_cast<float>(*number(s.words[4]))};
             if (s.words[0] == "place") {
                 target->setPosition(v);
             } else if (s.words[0] == "rotate") {
                 target->setEulerAngles(v);
             } else {
                 auto* body = target->get<sky::RigidBody>();
                 if (body == nullptr) return p.fail(s, "no rigid body on " + s.words[1]);
                 body->addForce(v, sky::ForceMode::VelocityChange);
             }
             return true;
         }},
        {{"set"}, "`set NAME N`", "sets a game setting to a whole number (`set levelNo 3`, 1 to 10)", 2, 2,
         [](const Words& w) { return numberIn("set", w[2], int32Least, int32Most, true); },
         [](Player& p, const Step& s) {
             const auto it = settings().find(s.words[1]);
             if (it == settings().end()) return p.fail(s, "no setting named " + s.words[1]);
             if (std::string e = numberIn("set " + s.words[1], s.words[2], it->second.least, it->second.most, true);
                 !e.empty())
                 return p.fail(s, e);
             it->second.write(static_cast<int>(*number(s.words[2])));
             return true;
         }},
        {{"set-pref", "clear-pref"}, "`set-pref KEY N`, `clear-pref KEY`",
         "saves a whole number under KEY, or deletes the key, as the game's own saves do", 1, 2,
         [](const Words& w) {
             if (w[0] == "clear-pref") return w.size() == 2 ? "" : aritySays(w[0], 1, 1, static_cast<int>(w.size()) - 1);
             if (w.size() != 3) return aritySays(w[0], 2, 2, static_cast<int>(w.size()) - 1);
             return numberIn("set-pref", w[2], int32Least, int32Most, true);
         },
         [](Player&, const Step& s) {
             if (s.words[0] == "set-pref")
                 sky::Prefs::setInt(s.words[1], static_cast<int>(*number(s.words[2])));
             else
                 sky::Prefs::deleteKey(s.words[1]);
             return true;
         }},
        {{"ad-behaviour"}, "`ad-behaviour NAME`",
         "the offline ad SDK from now on: `fill` (every ad fills and plays), `no-fill`, `load-failure`, `play-failure` "
         "(rewarded videos fail to play), `closed-early` (rewarded videos close before they are shown)",
         1, 1,
         [](const Words& w) {
             if (adBehaviours().count(w[1])) return std::string();
             std::string names;
             for (const auto& [n, f] : adBehaviours()) names += (names.empty() ? "" : " ") + n;
             return "unknown ad behaviour " + w[1] + " (one of " + names + ")";
         },
         [](Player& p, const Step& s) {
             p.adBehaviour = s.words[1];
             p.applyAdBehaviour();
             return true;
         }},
        {{"set-field"}, "`set-field PATH Component.field VALUE`",
         "sets a described field of the object's component as a scene file would (`5`, `true`, `Idle`, `[0, 1, 0]`, "
         "`@Canvas/Panel`)",
         3, 3, [](const Words& w) { return checkMember("set-field", w[2], false); },
         [](Player& p, const Step& s) {
             const Member m = memberOf(s.words[2]);
             sky::Component* c = memberTarget(p, s, m);
             if (c == nullptr) return false;
             ScriptFieldReader reader(p);
             if (!m.type->field(m.name)->read(*c, jsonOf(s.words[3]), reader))
                 return p.fail(s, "cannot set " + s.words[2] + " to " + s.words[3] + ": expected " + reader.failure);
             return true;
         }},
        {{"call"}, "`call PATH Component.operation [ARG]`",
         "runs a bound operation of the object's component as a button would, with ARG when it takes one (a number, a "
         "text or an object path)",
         2, 3,
         [](const Words& w) {
             if (std::string e = checkMember("call", w[2], true); !e.empty()) return e;
             const sky::OperationInfo& op = *memberOf(w[2]).type->operation(memberOf(w[2]).name);
             const bool given = w.size() > 3;
             if ((op.arg == sky::ArgKind::None) == given)
                 return w[2] + (given ? " takes no argument" : std::string(" needs ") + sky::argKindName(op.arg));
             if (op.arg == sky::ArgKind::Int) return numberIn("call " + w[2], w[3], int32Least, int32Most, true);
             if (op.arg == sky::ArgKind::Float) return numberIn("call " + w[2], w[3], -3.4e38, 3.4e38);
             return std::string();
         },
         [](Player& p, const Step& s) {
             const Member m = memberOf(s.words[2]);
             sky::Component* c = memberTarget(p, s, m);
             if (c == nullptr) return false;
             sky::Binding call;
             call.target = sky::Ref<sky::Component>(*c);
             call.operation = m.type->operation(m.name);
             const std::string arg = s.words.size() > 3 ? s.words[3] : "";
             switch (call.operation->arg) {
                 case sky::ArgKind::None: break;
                 case sky::ArgKind::Int: call.arg = static_cast<int>(*number(arg)); break;
                 case sky::ArgKind::Float: call.arg = static_cast<float>(*number(arg)); break;
                 case sky::ArgKind::Text: call.arg = arg; break;
                 case sky::ArgKind::Object: {
                     sky::SceneObject* o = p.object(arg.starts_with("@") ? arg.substr(1) : arg);
                     if (o == nullptr) return p.noObject(s, arg);
                     call.arg = sky::Ref<sky::SceneObject>(*o);
                     break;
                 }
             }
             if (!call.invoke()) return p.fail(s, "call " + call.describe() + " failed (the log says why)");
             return true;
         }},
        {{"enable", "disable"}, "`enable PATH Component`, `disable PATH Component`",
         "enables or disables the object's component of that type, as the game's own code would", 2, 2,
         [](const Words& w) { return knownType(w[2]); },
         [](Player& p, const Step& s) {
             sky::SceneObject* o = p.object(s.words[1]);
             if (o == nullptr) return p.noObject(s, s.words[1]);
             sky::Component* c = componentOn(*o, *sky::ComponentRegistry::global().find(s.words[2]));
             if (c == nullptr) return p.fail(s, "no " + s.words[2] + " on " + s.words[1]);
             c->setEnabled(s.words[0] == "enable");
             return true;
         }},
        {{"set-tag"}, "`set-tag PATH TAG`", "gives the object the tag TAG", 2, 2, nullptr,
         [](Player& p, const Step& s) {
             sky::SceneObject* o = p.object(s.words[1]);
             if (o == nullptr) return p.noObject(s, s.words[1]);
             o->setTag(s.words[2]);
             return true;
         }},
        {{"remember"}, "`remember NAME VALUE`, `remember NAME PATH Component.field`",
         "keeps a number as it is now, a value as `value` reads it or a number, true/false or whole-number field; "
         "`value NAME` reads it back later (`expect value NAME ...`)",
         2, 3, checkReadWords,
         [](Player& p, const Step& s) {
             std::string text;
             std::optional<double> now;
             if (!readNow(p, s, text, now)) return false;
             if (!now) return p.fail(s, "cannot remember " + joined(s.words, 2, 4) + ": it holds " + text + ", not a number");
             p.remembered[s.words[1]] = *now;
             return true;
         }},
        {{"print"}, "`print LABEL VALUE`, `print LABEL PATH Component.field`",
         "writes a log line `FILE:LINE: LABEL = ...` with the value or the field as it is now (any field scripts can read)",
         2, 3, checkReadWords,
         [](Player& p, const Step& s) {
             std::string text;
             std::optional<double> now;
             if (!readNow(p, s, text, now)) return false;
             sky::Log::info(p.where(s) + ": " + s.words[1] + " = " + text);
             return true;
         }},
        {{"open"}, "`open SCENE`", "switches to a listed scene", 1, 1, nullptr,
         [](Player& p, const Step& s) {
             sky::Scenes::get().load(s.words[1]);
             p.frame();
             if (sky::Scenes::get().currentName() != s.words[1]) return p.fail(s, "scene " + s.words[1] + " did not open");
             return true;
         }},
        {{"screenshot"}, "`screenshot FILE`",
         "in the window (`--window`): writes the picture of the last frame to the PNG file FILE (a relative FILE is "
         "relative to the working folder; an existing file is replaced); the step fails when it cannot be written. "
         "Headless there is no picture: it logs a warning and the script goes on",
         1, 1, [](const Words& w) { return w[1].empty() ? std::string("screenshot needs a file name") : ""; },
         [](Player& p, const Step& s) {
             if (!p.options.screenshot) {
                 sky::Log::warning(p.where(s) + ": screenshot " + s.words[1] +
                                   ": no picture in a headless run (--window shows one); nothing written");
                 return true;
             }
             if (const std::string why = p.options.screenshot(s.words[1]); !why.empty())
                 return p.fail(s, "cannot write " + s.words[1] + ": " + why);
             return true;
         }},
        {{"mark"}, "`mark NAME`",
         "remembers this moment: `since NAME` after a `log`, `no-log`, `count`, `order`, `sound`, `url` or `ad` check "
         "looks only at what came later, and `elapsed since NAME` measures from it",
         1, 1, nullptr,
         [](Player& p, const Step& s) {
             p.marks[s.words[1]] = p.now();
             return true;
         }},
        {{"repeat"}, "`repeat N` ... `end`", "runs the lines up to the matching `end` N times", 1, 1,
         [](const Words& w) { return numberIn("repeat", w[1], 0, maxFrames, true); },
         [](Player& p, const Step& s) {
             for (long long i = 0, n = static_cast<long long>(*number(s.words[1])); i < n; ++i)
                 if (!p.runAll(s.body)) return false;
             return true;
         },
         false, true},
        {{"together"}, "`together` ... `end`",
         "the input steps up to `end` (press, release, click, press-at, release-at, hold, let-go, tap, key, key-down, "
         "key-up) act in one frame", 0,
         0, nullptr,
         [](Player& p, const Step& s) {
             p.together = true;
             const bool ok = p.runAll(s.body);
             p.together = false;
             if (ok) p.frame();
             return ok;
         },
         false, true},
        {{"until"}, "`until CONDITION [within S] [as MARK]`",
         "runs frames until the condition holds; fails after S seconds (30 by default); `as MARK` marks the moment it held",
         1, 99, nullptr, untilStep},
        {{"expect"}, "`expect CONDITION`", "fails unless the condition holds now", 1, 99, nullptr,
         [](Player& p, const Step& s) {
             std::string found;
             if (test(p, s.words, 1, s.words.size(), found)) return true;
             return p.fail(s, "expected " + joined(s.words, 1, s.words.size()) + ", found " + found);
         }},
    };
    return table;
}

bool Player::runAll(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (!findKind(stepKinds(), step.words[0])->run(*this, step)) return false;
        if (stopped) return windowClosed(step);
    }
    return true;
}

// Checks one line's words; `marks` are the marks made by the lines before it.
std::string checkStep(const Words& w, std::set<std::string>& marks) {
    const StepKind* kind = findKind(stepKinds(), w[0]);
    if (kind == nullptr) return "unknown step '" + w[0] + "' (the steps: " + namesOf(stepKinds()) + " end)";
    const int count = static_cast<int>(w.size()) - 1;
    if (count < kind->least || count > kind->most) return aritySays(w[0], kind->least, kind->most, count);
    if (kind->check)
        if (std::string e = kind->check(w); !e.empty()) return e;
    if (w[0] == "expect") return checkCondition(w, 1, w.size(), marks);
    if (w[0] == "until") {
        const UntilWords u = untilWords(w);
        if (u.end < w.size() && w[u.end] == "within")
            if (std::string e = numberIn("within", w[u.end + 1], 1e-3, maxSeconds); !e.empty()) return e;
        if (u.end == 1) return "until needs a condition";
        if (std::string e = checkCondition(w, 1, u.end, marks); !e.empty()) return e;
        if (!u.mark.empty()) marks.insert(u.mark);
    }
    if (w[0] == "mark") marks.insert(w[1]);
    return {};
}

}  // namespace

void Scenario::addValue(const std::string& name, ScenarioValue value) { values()[name] = std::move(value); }
void Scenario::addSetting(const std::string& name, ScenarioSetting setting) { settings()[name] = std::move(setting); }

std::vector<std::pair<std::string, double>> Scenario::readValues() {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& [name, read] : values()) out.emplace_back(name, read());
    return out;
}

std::optional<Scenario> Scenario::load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!sky::readWholeFile(path, kMaxScriptBytes, text, why)) {
        error = path + ": the script " + why;
        return std::nullopt;
    }
    return parse(path, text, error);
}

std::optional<Scenario> Scenario::parse(const std::string& fileName, const std::string& text, std::string& error) {
    Scenario scenario;
    scenario.fileName_ = fileName;
    // A byte-order mark at the start, as some editors write, is not part of the first step.
    const bool marked = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream lines(marked ? text.substr(3) : text);
    std::string line;
    int number = 0;
    auto bad = [&](int at, const std::string& what) {
        error = fileName + ":" + std::to_string(at) + ": " + what;
        return std::nullopt;
    };
    // The open blocks, innermost last; each collects the steps up to its `end`.
    std::vector<Step*> open;
    std::set<std::string> marks;
    while (std::getline(lines, line)) {
        ++number;
        Step step;
        step.line = number;
        std::string problem;
        if (!splitWords(line, step.words, problem)) return bad(number, problem);
        if (step.words.empty()) continue;
        std::vector<Step>& into = open.empty() ? scenario.steps_ : open.back()->body;
        if (step.words[0] == "end") {
            if (step.words.size() > 1) return bad(number, aritySays("end", 0, 0, static_cast<int>(step.words.size()) - 1));
            if (open.empty()) return bad(number, "end without a repeat or together above it");
            open.pop_back();
            continue;
        }
        if (const std::string p = checkStep(step.words, marks); !p.empty()) return bad(number, p);
        const StepKind* kind = findKind(stepKinds(), step.words[0]);
        if (!open.empty() && open.back()->words[0] == "together" && !kind->input)
            return bad(number, step.words[0] + " cannot stand in a together block (only press, release, click, press-at, "
                               "release-at, hold, let-go, tap, key, key-down, key-up)");
        if (kind->block && open.size() >= kMaxBlockDepth)
            return bad(number, "blocks nest at most " + std::to_string(kMaxBlockDepth) + " deep");
        into.push_back(std::move(step));
        if (kind->block) open.push_back(&into.back());
    }
    if (!open.empty())
        return bad(open.back()->line, open.back()->words[0] + " has no end: the block is not closed");
    return scenario;
}

bool Scenario::run(sky::Engine& engine, const ScenarioOptions& options) {
    Player player(engine, options, fileName_);
    const bool passed = player.runAll(steps_);
    failure_ = player.failure;
    return passed;
}

std::string Scenario::reference() {
    std::string out = "| step | what it does |\n|---|---|\n";
    for (const StepKind& k : stepKinds()) out += "| " + k.usage + " | " + k.does + " |\n";
    out += "\n| condition | holds when |\n|---|---|\n";
    for (const CheckKind& k : checkKinds()) out += "| " + k.usage + " | " + k.holds + " |\n";
    return out;
}

}  // namespace skyrook
