/*
 * Turns fed key and pointer events into one steady state per frame. The feeding calls only append
 * to a queue, after telling the listener; onInput then clears last frame's edges, empties the
 * queue and applies each event in order to the held, down and up sets, the pointer list and the
 * event list. The reading calls look only at those results, so an event fed mid-frame is not
 * visible until the next onInput.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/log.h"

namespace sky {
namespace {

constexpr std::array kNamedKeys = {
    "Escape",      "Return",       "Space",       "Tab",          "Backspace", "Up",      "Down",
    "Left",        "Right",        "F1",          "F2",           "F3",        "F4",      "F5",
    "F6",          "F7",           "F8",          "F9",           "F10",       "F11",     "F12",
    "LeftShift",   "RightShift",   "LeftControl", "RightControl", "LeftAlt",   "RightAlt",
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

Input& Input::get() {
    Input* input = Engine::current().module<Input>();
    if (input == nullptr) throw MissingReference("the engine has no Input module");
    return *input;
}

std::string Input::canonicalKey(std::string_view name) {
    // The casts to unsigned char matter because the cctype functions are undefined for negative
    // char values. "a" becomes "A" here, while "f1" falls through to the table and becomes "F1".
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    for (const char* known : kNamedKeys)
        if (equalsIgnoringCase(name, known)) return known;
    return "";
}

// ---- feeding ----

void Input::feedKey(Fed::Kind kind, std::string_view name) {
    std::string key = canonicalKey(name);
    if (key.empty()) {
        Log::error("input: unknown key name \"" + std::string(name) + "\"; keys are letters, digits, Escape, Return, "
                   "Space, Tab, Backspace, Up, Down, Left, Right, F1..F12, Left/Right Shift, Control, Alt");
        return;
    }
    feed({kind, std::move(key), {}});
}

void Input::feed(Fed fed) {
    // The listener runs first because the event is moved into the queue afterwards. It therefore
    // also hears pointer events that applyPointer later drops.
    if (listener_) listener_(fed);
    queue_.push_back(std::move(fed));
}

void Input::pressKey(std::string_view name) { feedKey(Fed::Kind::KeyPress, name); }
void Input::releaseKey(std::string_view name) { feedKey(Fed::Kind::KeyRelease, name); }

void Input::pointerDown(int id, Vec2 screenPos) {
    feed({Fed::Kind::Pointer, {}, {id, PointerAction::Down, screenPos, true}});
}
void Input::pointerMove(int id, Vec2 screenPos) {
    // The false is provisional: whether this is a drag is known only when the event is applied,
    // and applyPointer then fills it in. The listener sees false even for a drag.
    feed({Fed::Kind::Pointer, {}, {id, PointerAction::Move, screenPos, false}});
}
void Input::pointerUp(int id, Vec2 screenPos) {
    feed({Fed::Kind::Pointer, {}, {id, PointerAction::Up, screenPos, true}});
}

// ---- the input stage ----

void Input::onInput() {
    down_.clear();
    up_.clear();
    events_.clear();
    // Ended pointers stay listed for the frame in which they went up and leave here, at the start
    // of the next one.
    std::erase_if(pointers_, [](const Pointer& p) { return p.phase == PointerPhase::Ended; });
    for (Pointer& p : pointers_) {
        p.phase = PointerPhase::Stationary;
        p.delta = {0, 0};
    }
    // Feeding from a hook during this stage goes to the next frame.
    const auto queue = std::move(queue_);
    queue_.clear();
    for (const Fed& fed : queue) apply(fed);
}

void Input::apply(const Fed& fed) {
    switch (fed.kind) {
        case Fed::Kind::KeyPress:
            // Only a key that was not yet held counts as going down, so repeated presses give one
            // edge. Press then release in one queue leaves the key in both down_ and up_ but not
            // in held_.
            if (held_.insert(fed.key).second) down_.insert(fed.key);
            break;
        case Fed::Kind::KeyRelease:
            if (held_.erase(fed.key) > 0) up_.insert(fed.key);
            break;
        case Fed::Kind::Pointer: applyPointer(fed.pointer); break;
    }
}

void Input::applyPointer(const PointerInput& in) {
    // The result points into pointers_, so it dangles once the Down case erases or appends; that
    // case must not use it afterwards.
    Pointer* p = const_cast<Pointer*>(pointer(in.id));
    const bool pressed = p != nullptr && p->phase != PointerPhase::Ended;
    switch (in.action) {
        case PointerAction::Down:
            if (pressed) {
                Log::warning("input: pointer " + std::to_string(in.id) + " went down twice; the second is dropped");
                return;
            }
            // A pointer that ended earlier this frame and goes down again starts afresh.
            std::erase_if(pointers_, [&](const Pointer& q) { return q.id == in.id; });
            pointers_.push_back({in.id, in.position, {0, 0}, in.position, PointerPhase::Began});
            events_.push_back(in);
            return;
        case PointerAction::Move: {
            PointerInput applied = in;
            applied.pressed = pressed;
            if (pressed) {
                p->delta += in.position - p->position;
                p->position = in.position;
                // A pointer that began this frame stays Began even when it moves. Once Moved, it
                // stays so for the frame: steps of +5 and -5 end with delta 0 and phase Moved.
                if (p->phase == PointerPhase::Stationary && p->delta != Vec2(0, 0)) p->phase = PointerPhase::Moved;
            }
            events_.push_back(applied);
            return;
        }
        case PointerAction::Up:
            if (!pressed) {
                Log::warning("input: pointer " + std::to_string(in.id) + " went up without going down; dropped");
                return;
            }
            // The release position may differ from the last move, so the final step is added to
            // delta too.
            p->delta += in.position - p->position;
            p->position = in.position;
            p->phase = PointerPhase::Ended;
            events_.push_back(in);
            return;
    }
}

// ---- reading ----

std::string Input::readName(std::string_view name) const {
    std::string key = canonicalKey(name);
    if (key.empty() && reportedNames_.insert(std::string(name)).second)
        Log::error("input: a key named \"" + std::string(name) + "\" does not exist; it never reads as pressed");
    // An unknown name returns "", which matches nothing in the key sets because feedKey refuses
    // such names.
    return key;
}

bool Input::keyDown(std::string_view name) const { return down_.contains(readName(name)); }
bool Input::key(std::string_view name) const { return held_.contains(readName(name)); }
bool Input::keyUp(std::string_view name) const { return up_.contains(readName(name)); }

const Pointer* Input::pointer(int id) const {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const Pointer& p) { return p.id == id; });
    return it == pointers_.end() ? nullptr : &*it;
}

}  // namespace sky
