#include "app/scenario.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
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

std::map<std::string, ScenarioValue>& values() {
    static std::map<std::string, ScenarioValue> table;
    return table;
}

std::map<std::string, ScenarioSetting>& settings() {
    static std::map<std::string, ScenarioSetting> table;
    return table;
}

// Words of a line: blanks separate them, double quotes keep blanks, \" and \\ escape.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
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
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool parseNumber(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// Arity of each condition (words after its name), and of each command.
const std::map<std::string, std::pair<int, int>>& conditionArity() {
    static const std::map<std::string, std::pair<int, int>> table = {
        {"shown", {1, 1}}, {"hidden", {1, 1}}, {"text", {2, 2}},  {"color", {2, 5}}, {"pref", {2, 2}},
        {"log", {1, 1}},   {"no-log", {1, 1}}, {"scene", {1, 1}}, {"value", {3, 3}}, {"url", {1, 1}},
        {"sound", {1, 1}}, {"ad", {1, 2}},     {"quit", {0, 0}},  {"muted", {1, 1}}, {"unmuted", {1, 1}},
    };
    return table;
}

const std::map<std::string, std::pair<int, int>>& commandArity() {
    static const std::map<std::string, std::pair<int, int>> table = {
        {"frames", {1, 1}}, {"wait", {1, 1}},  {"press", {1, 1}}, {"release", {1, 1}}, {"click", {1, 1}},
        {"drag", {3, 4}},   {"hold", {1, 1}},  {"let-go", {1, 1}}, {"tap", {1, 1}},    {"axis", {2, 2}},
        {"place", {4, 4}},  {"push", {4, 4}},  {"set", {2, 2}},    {"open", {1, 1}},  {"until", {1, 99}}, {"expect", {1, 99}},
    };
    return table;
}

std::string joined(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += words[i].find(' ') != std::string::npos || words[i].empty() ? "\"" + words[i] + "\"" : words[i];
    }
    return out;
}

// Checks a condition's words at `at`; the condition ends before "within" in an until line.
std::string checkCondition(const std::vector<std::string>& words, size_t at, size_t end) {
    const std::string& name = words[at];
    const auto arity = conditionArity().find(name);
    if (arity == conditionArity().end()) return "unknown check '" + name + "'";
    const int count = static_cast<int>(end - at - 1);
    if (count < arity->second.first || count > arity->second.second)
        return "'" + name + "' takes " + std::to_string(arity->second.first) +
               (arity->second.first == arity->second.second ? "" : " to " + std::to_string(arity->second.second)) +
               " words, found " + std::to_string(count);
    double number = 0;
    if (name == "pref" && !parseNumber(words[at + 2], number)) return "pref needs a whole number, found " + words[at + 2];
    if (name == "value") {
        static const std::set<std::string> ops = {"==", "!=", "<", "<=", ">", ">="};
        if (!ops.count(words[at + 2])) return "value needs one of == != < <= > >=, found " + words[at + 2];
        if (!parseNumber(words[at + 3], number)) return "value needs a number, found " + words[at + 3];
    }
    if (name == "color" && count > 2) {
        for (size_t i = at + 2; i < end; ++i)
            if (!parseNumber(words[i], number)) return "color needs 3 or 4 numbers, found " + words[i];
        if (count == 3) return "color needs a name or 3 or 4 numbers";
    }
    return {};
}

}  // namespace

void Scenario::addValue(const std::string& name, ScenarioValue value) { values()[name] = std::move(value); }
void Scenario::addSetting(const std::string& name, ScenarioSetting setting) { settings()[name] = std::move(setting); }

std::optional<Scenario> Scenario::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(path, text.str(), error);
}

std::optional<Scenario> Scenario::parse(const std::string& fileName, const std::string& text, std::string& error) {
    Scenario scenario;
    scenario.fileName_ = fileName;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto bad = [&](const std::string& what) {
        error = fileName + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++number;
        Step step;
        step.line = number;
        std::string problem;
        if (!splitWords(line, step.words, problem)) return bad(problem);
        if (step.words.empty()) continue;
        const std::string& command = step.words[0];
        const auto arity = commandArity().find(command);
        if (arity == commandArity().end()) return bad("unknown step '" + command + "'");
        const int count = static_cast<int>(step.words.size()) - 1;
        if (count < arity->second.first || count > arity->second.second)
            return bad("'" + command + "' takes " + std::to_string(arity->second.first) +
                       (arity->second.first == arity->second.second ? "" : " to " + std::to_string(arity->second.second)) +
                       " words, found " + std::to_string(count));
        double value = 0;
        if ((command == "frames" || command == "wait") && (!parseNumber(step.words[1], value) || value < 0))
            return bad(command + " needs a number of at least 0, found " + step.words[1]);
        if (command == "drag")
            for (size_t i = 2; i < step.words.size(); ++i)
                if (!parseNumber(step.words[i], value)) return bad("drag needs numbers, found " + step.words[i]);
        if (command == "axis" && !parseNumber(step.words[2], value))
            return bad("axis needs a number, found " + step.words[2]);
        if (command == "set" && !parseNumber(step.words[2], value))
            return bad("set needs a number, found " + step.words[2]);
        if (command == "place" || command == "push")
            for (size_t i = 2; i < step.words.size(); ++i)
                if (!parseNumber(step.words[i], value)) return bad(command + " needs numbers, found " + step.words[i]);
        if (command == "expect" || command == "until") {
            size_t end = step.words.size();
            if (command == "until" && end >= 4 && step.words[end - 2] == "within") {
                if (!parseNumber(step.words[end - 1], value) || value <= 0)
                    return bad("within needs a number of seconds above 0, found " + step.words[end - 1]);
                end -= 2;
            }
            if (const std::string p = checkCondition(step.words, 1, end); !p.empty()) return bad(p);
        }
        scenario.steps_.push_back(std::move(step));
    }
    return scenario;
}

void Scenario::frame(sky::Engine& engine, const ScenarioOptions& options) {
    if (sky::Scenes::get().pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.tick(options.frameTime);
    if (options.afterFrame) options.afterFrame();
}

bool Scenario::fail(const Step& step, const std::string& message) {
    failure_ = fileName_ + ":" + std::to_string(step.line) + ": " + message;
    return false;
}

bool Scenario::run(sky::Engine& engine, const ScenarioOptions& options) {
    sky::CapturingLog capture;
    log_ = &capture;
    for (const Step& step : steps_) {
        if (!runStep(engine, step, options)) {
            log_ = nullptr;
            return false;
        }
    }
    log_ = nullptr;
    return true;
}

bool Scenario::runStep(sky::Engine& engine, const Step& step, const ScenarioOptions& options) {
    const auto& w = step.words;
    const std::string& command = w[0];
    auto object = [&](const std::string& path) -> sky::SceneObject* { return engine.scene().find(path); };
    auto noObject = [&](const std::string& path) {
        return fail(step, "no object " + path + " in scene " + sky::Scenes::get().currentName());
    };

    if (command == "frames") {
        const int n = static_cast<int>(std::stod(w[1]));
        for (int i = 0; i < n; ++i) frame(engine, options);
        return true;
    }
    if (command == "wait") {
        const int n = static_cast<int>(std::ceil(std::stod(w[1]) / options.frameTime - 1e-6));
        for (int i = 0; i < n; ++i) frame(engine, options);
        return true;
    }
    if (command == "press" || command == "release" || command == "click" || command == "drag") {
        sky::SceneObject* target = object(w[1]);
        if (target == nullptr) return noObject(w[1]);
        auto* ui = engine.module<sky::UiSystem>();
        bool ok = false;
        int frames = 1;
        if (command == "press") ok = ui->press(*target);
        if (command == "release") ok = ui->release(*target);
        if (command == "click") ok = ui->click(*target);
        if (command == "drag") {
            const int steps = w.size() > 4 ? static_cast<int>(std::stod(w[4])) : 10;
            ok = ui->drag(*target, {static_cast<float>(std::stod(w[2])), static_cast<float>(std::stod(w[3]))},
                          std::max(1, steps));
            frames = std::max(1, steps) + 2;
        }
        if (!ok) return fail(step, "cannot " + command + " " + w[1] + ": " + ui->lastError());
        for (int i = 0; i < frames; ++i) frame(engine, options);
        return true;
    }
    if (command == "hold" || command == "let-go" || command == "tap") {
        if (sky::Input::canonicalKey(w[1]).empty()) return fail(step, "unknown key " + w[1]);
        auto& input = sky::Input::get();
        if (command != "let-go") input.pressKey(w[1]);
        if (command != "hold") input.releaseKey(w[1]);
        frame(engine, options);
        return true;
    }
    if (command == "axis") {
        if (!sky::VirtualAxes::exists(w[1])) sky::VirtualAxes::registerAxis(w[1]);
        sky::VirtualAxes::set(w[1], static_cast<float>(std::stod(w[2])));
        return true;
    }
    if (command == "set") {
        const auto it = settings().find(w[1]);
        if (it == settings().end()) return fail(step, "no setting named " + w[1]);
        it->second(std::stod(w[2]));
        return true;
    }
    if (command == "open") {
        sky::Scenes::get().load(w[1]);
        frame(engine, options);
        if (sky::Scenes::get().currentName() != w[1]) return fail(step, "scene " + w[1] + " did not open");
        return true;
    }
    if (command == "place" || command == "push") {
        sky::SceneObject* target = object(w[1]);
        if (target == nullptr) return noObject(w[1]);
        const sky::Vec3 v{std::stof(w[2]), std::stof(w[3]), std::stof(w[4])};
        if (command == "place") {
            target->setPosition(v);
            return true;
        }
        auto* body = target->get<sky::RigidBody>();
        if (body == nullptr) return fail(step, "no rigid body on " + w[1]);
        body->addForce(v, sky::ForceMode::VelocityChange);
        return true;
    }
    std::string found;
    if (command == "expect") {
        if (check(engine, w, 1, found)) return true;
        return fail(step, "expected " + joined(w, 1, w.size()) + ", found " + found);
    }
    // until
    size_t end = w.size();
    double limit = 30;
    if (end >= 4 && w[end - 2] == "within") {
        limit = std::stod(w[end - 1]);
        end -= 2;
    }
    std::vector<std::string> condition(w.begin(), w.begin() + static_cast<long>(end));
    const double startedAt = engine.realTime();
    while (!check(engine, condition, 1, found)) {
        if (engine.realTime() - startedAt >= limit) {
            std::ostringstream s;
            s << "waited " << limit << " s for " << joined(condition, 1, end) << ", found " << found;
            return fail(step, s.str());
        }
        frame(engine, options);
    }
    return true;
}

bool Scenario::check(sky::Engine& engine, const std::vector<std::string>& w, size_t at, std::string& found) const {
    const std::string& name = w[at];
    auto object = [&](const std::string& path) { return engine.scene().find(path); };
    if (name == "shown" || name == "hidden") {
        sky::SceneObject* o = object(w[at + 1]);
        if (o == nullptr) return found = "no such object", false;
        const bool shown = o->shownInTree();
        found = shown ? "shown" : "hidden";
        return shown == (name == "shown");
    }
    if (name == "text") {
        sky::SceneObject* o = object(w[at + 1]);
        auto* text = o ? o->get<sky::Text>() : nullptr;
        if (text == nullptr) return found = o ? "no text on it" : "no such object", false;
        found = "\"" + text->text + "\"";
        return text->text == w[at + 2];
    }
    if (name == "color") {
        sky::SceneObject* o = object(w[at + 1]);
        if (o == nullptr) return found = "no such object", false;
        sky::Color actual;
        if (auto* t = o->get<sky::Text>())
            actual = t->color;
        else if (auto* i = o->get<sky::Image>())
            actual = i->color;
        else
            return found = "no text or image on it", false;
        sky::Color want;
        const size_t given = w.size() - at - 2;  // a name, or 3 or 4 channels
        if (given == 1) {
            if (!sky::namedColor(w[at + 2], want)) return found = "an unknown colour name", false;
        } else {
            float c[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < given; ++i) c[i] = std::stof(w[at + 2 + i]);
            const bool bytes = c[0] > 1 || c[1] > 1 || c[2] > 1 || c[3] > 1;
            const float k = bytes ? 255.0f : 1.0f;
            want = {c[0] / k, c[1] / k, c[2] / k, given == 4 ? c[3] / k : 1.0f};
        }
        std::ostringstream s;
        s << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ")";
        found = s.str();
        const float tolerance = 0.5f / 255.0f;
        return std::abs(actual.r - want.r) <= tolerance && std::abs(actual.g - want.g) <= tolerance &&
               std::abs(actual.b - want.b) <= tolerance && std::abs(actual.a - want.a) <= tolerance;
    }
    if (name == "pref") {
        const int actual = sky::Prefs::getInt(w[at + 1]);
        found = std::to_string(actual);
        return actual == static_cast<int>(std::stod(w[at + 2]));
    }
    if (name == "log" || name == "no-log") {
        const bool seen = log_ != nullptr && log_->contains(w[at + 1]);
        found = seen ? "such a line" : "no such line";
        return seen == (name == "log");
    }
    if (name == "scene") {
        found = sky::Scenes::get().currentName();
        return found == w[at + 1];
    }
    if (name == "value") {
        double actual = 0;
        if (w[at + 1] == "time") actual = engine.time();
        else if (w[at + 1] == "timescale") actual = engine.timeScale();
        else if (w[at + 1] == "frame") actual = static_cast<double>(engine.frame());
        else if (auto it = values().find(w[at + 1]); it != values().end()) actual = it->second();
        else return found = "no value named " + w[at + 1], false;
        std::ostringstream s;
        s << actual;
        found = s.str();
        const double want = std::stod(w[at + 3]);
        const std::string& op = w[at + 2];
        const double eps = 1e-6 * std::max(1.0, std::abs(want));
        if (op == "==") return std::abs(actual - want) <= eps;
        if (op == "!=") return std::abs(actual - want) > eps;
        if (op == "<") return actual < want;
        if (op == "<=") return actual <= want + eps;
        if (op == ">") return actual > want;
        return actual >= want - eps;
    }
    if (name == "url") {
        const auto& urls = sky::Platform::openedUrls();
        found = urls.empty() ? "no address" : "\"" + urls.back() + "\"";
        return std::find(urls.begin(), urls.end(), w[at + 1]) != urls.end();
    }
    if (name == "sound") {
        auto* audio = sky::AudioSystem::find();
        found = "no such request";
        if (audio == nullptr) return false;
        for (const auto& r : audio->requests())
            if ((r.kind == sky::AudioRequest::Kind::Play || r.kind == sky::AudioRequest::Kind::OneShot) &&
                r.clip == w[at + 1])
                return found = "a request", true;
        return false;
    }
    if (name == "ad") {
        auto* ads = sky::AdMediationManager::current();
        found = "no such request";
        if (ads == nullptr) return found = "no ad SDK", false;
        const bool withParameters = w.size() > at + 2;
        for (const auto& r : ads->requests()) {
            if (sky::adRequestKindName(r.kind) != w[at + 1]) continue;
            if (!withParameters || r.parameters.find(w[at + 2]) != std::string::npos) return found = "a request", true;
            found = "requests with other parameters (" + r.parameters + ")";
        }
        return false;
    }
    if (name == "muted" || name == "unmuted") {
        sky::SceneObject* o = object(w[at + 1]);
        auto* source = o ? o->get<sky::AudioSource>() : nullptr;
        if (source == nullptr) return found = o ? "no audio source on it" : "no such object", false;
        found = source->mute ? "muted" : "unmuted";
        return source->mute == (name == "muted");
    }
    // quit
    found = sky::Platform::quitRequested() ? "a quit" : "no quit";
    return sky::Platform::quitRequested();
}

}  // namespace skyrook
