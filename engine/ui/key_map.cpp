/*
 * Turns key and named-control events into clicks and held pointers on UI controls, and walking
 * keys into a drag of the on-screen stick or values on the virtual axes. fromJson() builds the
 * table; a press goes to the first binding whose control reachable() accepts, and the release
 * lifts the pointers noted in holds_. down_ holds the keys now down, so repeats and stray releases
 * do nothing. beforeFrame() reads that same set to walk, leaving out the arrows that focusKeys_
 * marks as used by a menu.
 */
#include "engine/ui/key_map.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/scene/json_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace sky {
namespace {

struct MoveKey {
    const char* name;
    float horizontal, vertical;
};
// Letters and arrows give the same steps, so both may be held at once; movement() adds them up and
// clamps the sum.
constexpr MoveKey kMoveKeys[] = {
    {"W", 0, 1}, {"Up", 0, 1}, {"S", 0, -1}, {"Down", 0, -1},
    {"A", -1, 0}, {"Left", -1, 0}, {"D", 1, 0}, {"Right", 1, 0},
};

/// How far the knob is dragged towards the keys' direction, in canvas units: beyond any stick's
/// travel, so that the stick stands at its full range.
constexpr float kStickReach = 400;

// Offered to the controls first: keyDown() passes it on to Input only when no control took it.
constexpr const char* kBackKey = "Escape";

/// The focus frame's move of an arrow key, screen axes.
std::optional<Vec2> focusDirection(const std::string& key) {
    if (key == "Up") return Vec2{0, 1};
    if (key == "Down") return Vec2{0, -1};
    if (key == "Left") return Vec2{-1, 0};
    if (key == "Right") return Vec2{1, 0};
    return std::nullopt;
}

}  // namespace

// ---- the table ----

std::optional<KeyMap> KeyMap::fromJson(const Json& json, std::string& error) {
    // The order of these tests matters: reading a missing key from a const Json is undefined, so
    // contains() has to come before json["keys"].
    const bool shapeOk = json.is_object() && json.contains("keys") && json["keys"].is_array() &&
                         std::all_of(json.items().begin(), json.items().end(),
                                     [](const auto& item) {
                                         return item.key() == "keys" || item.key() == "stick" || item.key() == "pause";
                                     });
    if (!shapeOk) {
        error = "expected {\"keys\": [...]} with optional \"stick\" and \"pause\" paths, and nothing else";
        return std::nullopt;
    }
    std::string stick, pause;
    // Each row gives a key, where its path goes and the words for the error. A key left out keeps
    // its path empty, which later code takes as no such control.
    for (const auto& [name, out, what] : {std::tuple{"stick", &stick, "the walking stick's knob"},
                                          std::tuple{"pause", &pause, "the pause control"}}) {
        if (!json.contains(name)) continue;
        if (!json[name].is_string() || json[name].get<std::string>().empty()) {
            error = std::string(name) + ": expected the path of " + what;
            return std::nullopt;
        }
        *out = json[name].get<std::string>();
    }
    std::vector<KeyBinding> bindings;
    const Json& keys = json["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& entry = keys[i];
        const std::string where = "keys[" + std::to_string(i) + "]";
        // Reading stops at the first fault, with the entry's index in the message: the third entry
        // gives "keys[2]: ...".
        auto fail = [&](const std::string& what) {
            error = where + ": " + what;
            return std::nullopt;
        };
        if (!entry.is_object()) return fail("expected {\"key\": name, \"press\" or \"hold\": path, \"what\": note}");
        for (const auto& [name, value] : entry.items()) {
            if (name != "key" && name != "press" && name != "hold" && name != "what")
                return fail("\"" + name + "\" is not a key map entry's key (key, press, hold, what)");
            // With every value known to be a string, the get<std::string>() calls below cannot
            // throw on a wrong type.
            if (!value.is_string()) return fail("\"" + name + "\" must be a text");
        }
        KeyBinding b;
        // A missing "key" becomes an empty name, so the check below refuses it along with names
        // that canonicalKey() returns empty for.
        b.key = entry.contains("key") ? Input::canonicalKey(entry["key"].get<std::string>()) : "";
        if (b.key.empty()) return fail("\"key\" must name a key (a letter, a digit, Space, Escape, Up, F1, ...)");
        // Equal means both are there or neither is; either way it would be unclear what the key
        // does.
        if (entry.contains("press") == entry.contains("hold")) return fail("needs exactly one of \"press\" and \"hold\"");
        b.hold = entry.contains("hold");
        b.object = entry[b.hold ? "hold" : "press"].get<std::string>();
        if (b.object.empty()) return fail("the control's path is empty");
        b.what = entry.value("what", "");
        bindings.push_back(std::move(b));
    }
    return KeyMap(std::move(bindings), std::move(stick), std::move(pause));
}

std::optional<KeyMap> KeyMap::load(const std::filesystem::path& file, std::string& error) {
    return readJsonTable(file.string(), error, &KeyMap::fromJson);
}

// ---- keys on controls ----

SceneObject* KeyMap::reachable(SceneObject* control, UiSystem& ui) const {
    if (control == nullptr || !control->shownInTree() || Engine::current().screenTaken()) return nullptr;
    const UiRect* rect = control->get<UiRect>();
    if (rect == nullptr) return nullptr;
    // The bounds are inclusive: on the 1280 x 720 canvas a centre at x = 1280 still counts, one at
    // x = 1300 does not.
    const Vec2 centre = rect->canvasRect().center();
    // A finger lands on the screen only: a control whose centre lies off the canvas is out of reach.
    if (centre.x < 0 || centre.y < 0 || centre.x > canvasSize.x || centre.y > canvasSize.y) return nullptr;
    // cover_ is asked in screen pixels, while the tests around it use canvas units.
    if (cover_ && cover_(canvasToScreen(centre))) return nullptr;
    // The control itself must be what a tap at its centre would hit, so one lying under another
    // raycast target is out of reach for keys too.
    return UiSystem::targetFor(ui.raycast(centre)) == control ? control : nullptr;
}

SceneObject* KeyMap::reachable(const std::string& path, Engine& engine) const {
    UiSystem* ui = engine.module<UiSystem>();
    return ui == nullptr || path.empty() ? nullptr : reachable(engine.scene().find(path), *ui);
}

SceneObject* KeyMap::keyDown(const std::string& key, Engine& engine) {
    // A key that is already down is a repeat and does nothing. It is recorded before the cover
    // check, so its keyUp() is matched even if the screen was taken.
    if (!down_.insert(key).second) return nullptr;
    if (engine.screenTaken()) {
        if (key == "Return" || key == "Escape") closeCover(engine);
        return nullptr;
    }
    // heardByInput_ notes which presses were passed on, so that keyUp() releases just those in
    // Input.
    auto hear = [&] {
        if (Input* input = engine.module<Input>()) input->pressKey(key);
        heardByInput_.insert(key);
    };
    // A menu in front takes the arrows before any binding does. The mark in focusKeys_ lasts until
    // the key is released, so an arrow still held when the menu closes does not start a walk.
    if (const std::optional<Vec2> direction = focusDirection(key); direction && focusing(engine)) {
        focusKeys_.insert(key);
        hear();
        return focus_.move(*direction, engine, *this);
    }
    // With a focused control, Return ends here even if the press fails; without one it goes on to
    // the bindings like other keys.
    if (key == "Return") {
        if (SceneObject* focus = focus_.focused(engine, *this)) {
            hear();
            return focus_.press(engine, *this) ? focus : nullptr;
        }
    }
    // Input hears an ordinary key before its control is pressed, so code run by the click already
    // finds the key down.
    if (key != kBackKey) hear();
    SceneObject* pressed = pressControls(key, engine);
    if (key == kBackKey && pressed == nullptr) hear();
    return pressed;
}

void KeyMap::keyUp(const std::string& key, Engine& engine) {
    if (down_.erase(key) == 0) return;
    focusKeys_.erase(key);
    if (Input* input = engine.module<Input>(); input != nullptr && heardByInput_.erase(key) > 0) input->releaseKey(key);
    releaseControls(key, engine);
}

bool KeyMap::closeCover(Engine& engine) { return engine.screenTaken() && closeCover_ && closeCover_(); }

// Arrows move the focus when a panel is in front, unless the stick sits on that same panel; then
// they walk. With no stick found, any front panel takes them.
bool KeyMap::focusing(Engine& engine) const {
    SceneObject* front = MenuFocus::frontPanel(engine, *this);
    if (front == nullptr) return false;
    SceneObject* stick = stick_.empty() ? nullptr : engine.scene().find(stick_);
    return stick == nullptr || MenuFocus::panelOf(*stick) != front;
}

// These names go to the bindings only: Input, the menu focus and movement() do not see them, as
// they are kept apart from down_.
SceneObject* KeyMap::controlDown(const std::string& name, Engine& engine) {
    if (!controlsDown_.insert(name).second) return nullptr;
    return pressControls(name, engine);
}

void KeyMap::controlUp(const std::string& name, Engine& engine) {
    if (controlsDown_.erase(name) == 0) return;
    releaseControls(name, engine);
}

// Several bindings may share a key, and their order in the table decides: unreachable controls are
// skipped and the first reachable one is used. If its click or press fails, the search ends there
// with null.
SceneObject* KeyMap::pressControls(const std::string& name, Engine& engine) {
    UiSystem* ui = engine.module<UiSystem>();
    if (ui == nullptr) return nullptr;
    for (const KeyBinding& b : bindings_) {
        if (b.key != name) continue;
        SceneObject* control = reachable(engine.scene().find(b.object), *ui);
        if (control == nullptr) continue;
        if (!b.hold) return ui->click(*control) ? control : nullptr;
        const int pointer = ui->pressPointer(*control);
        if (pointer < 0) return nullptr;
        holds_.push_back({name, pointer});
        return control;
    }
    return nullptr;
}

// Records are dropped even when there is no UiSystem left to release their pointers.
void KeyMap::releaseControls(const std::string& name, Engine& engine) {
    UiSystem* ui = engine.module<UiSystem>();
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (it->key != name) {
            ++it;
            continue;
        }
        if (ui != nullptr) ui->releasePointer(it->pointer);
        it = holds_.erase(it);
    }
}

void KeyMap::releaseAll(Engine& engine) {
    // Loops over a copy, because keyUp() erases from down_ and would break an iterator into it.
    for (const std::string& key : std::set<std::string>(down_)) keyUp(key, engine);
    for (const std::string& name : std::set<std::string>(controlsDown_)) controlUp(name, engine);
    otherKnob_.reset();
    otherAxes_.reset();
    // With all sources cleared, this call lifts the stick's pointer or sets axes written earlier
    // back to zero, without waiting for the next frame.
    beforeFrame(engine);
}

SceneObject* KeyMap::pause(Engine& engine) {
    SceneObject* control = reachable(pause_, engine);
    UiSystem* ui = engine.module<UiSystem>();
    return control != nullptr && ui->click(*control) ? control : nullptr;
}

// ---- walking ----

std::optional<Vec2> KeyMap::movement() const {
    // No keys and keys that cancel out are different results: W with S gives (0, 0), which still
    // overrides the other source, while no key gives nullopt. W with Up adds to (0, 2) and is
    // clamped to (0, 1).
    Vec2 direction{0, 0};
    bool any = false;
    for (const MoveKey& k : kMoveKeys) {
        if (!down_.contains(k.name) || focusKeys_.contains(k.name)) continue;
        any = true;
        direction += Vec2{k.horizontal, k.vertical};
    }
    if (!any) return std::nullopt;
    return Vec2{std::clamp(direction.x, -1.0f, 1.0f), std::clamp(direction.y, -1.0f, 1.0f)};
}

// The values stay in use until the next call or releaseAll(), and walking keys take their place
// while held.
void KeyMap::setStick(std::optional<Vec2> knobOffset, std::optional<Vec2> axes) {
    otherKnob_ = knobOffset;
    otherAxes_ = axes;
}

void KeyMap::beforeFrame(Engine& engine) {
    const std::optional<Vec2> keys = movement();
    std::optional<Vec2> knobOffset = otherKnob_, axes = otherAxes_;
    if (keys) {
        // Scaling to one length makes diagonals reach as far as straight moves: W with D is (1,
        // 1), length about 1.41, and gives about (283, 283). Keys that cancel have length 0 and
        // must not be divided by it.
        const float length = glm::length(*keys);
        knobOffset = length > 0 ? *keys / length * kStickReach : Vec2{0, 0};
        axes = keys;
    }
    UiSystem* ui = engine.module<UiSystem>();
    SceneObject* knob = stick_.empty() ? nullptr : engine.scene().find(stick_);
    // The thumb on a stick that a panel change hid lifts (the knob goes home); keys still held
    // press it again once it is back.
    if (stickPointer_ >= 0 && (knob == nullptr || !knob->shownInTree())) {
        if (ui != nullptr) ui->releasePointer(stickPointer_);
        stickPointer_ = -1;
    }
    if (stickPointer_ >= 0 || (knob != nullptr && knob->shownInTree())) {
        walkWithStick(engine, ui, knobOffset);
        return;
    }
    if (!axes && !axesSet_) return;  // the axes are the on-screen stick's
    // axesSet_ remembers that this code wrote the axes. When D is released, one more pass writes 0
    // and clears the flag; later passes leave the axes alone.
    axesSet_ = axes.has_value();
    const Vec2 value = axes.value_or(Vec2{0, 0});
    VirtualAxes::set("Horizontal", value.x);
    VirtualAxes::set("Vertical", value.y);
}

// No offset lifts the thumb; an offset presses the knob first if needed, then drags it. If the
// knob is out of reach nothing is held, and the next call tries again.
void KeyMap::walkWithStick(Engine& engine, UiSystem* ui, std::optional<Vec2> knobOffset) {
    if (ui == nullptr) return;
    if (!knobOffset) {
        if (stickPointer_ >= 0) ui->releasePointer(stickPointer_);
        stickPointer_ = -1;
        return;
    }
    if (stickPointer_ < 0) {
        // A thumb goes down on the knob only where a tap would reach it.
        SceneObject* knob = reachable(stick_, engine);
        if (knob == nullptr) return;
        stickPointer_ = ui->pressPointer(*knob);
        if (stickPointer_ < 0) return;
        stickOffset_ = Vec2{0, 0};
    }
    // A steady direction gives the same offset each frame, so the pointer is moved only when it
    // changes.
    if (*knobOffset == stickOffset_) return;
    stickOffset_ = *knobOffset;
    ui->movePointer(stickPointer_, *knobOffset);
}

}  // namespace sky
