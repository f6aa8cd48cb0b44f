/*
 * Turns raw pointer input into events for the components of UI objects. onInput() passes each
 * input to route(), which finds the topmost catching object under the point, climbs to the nearest
 * one that handles events and updates the track kept per pointer id. The track remembers what the
 * pointer pressed and hovers, so drags and the release go to the pressed control even when the
 * pointer is elsewhere. Scripted presses, clicks and drags feed the same input and meet the same
 * hit test; held_ lists scripted pointers waiting for a release, and gestures_ the drag frames
 * still to feed.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace sky {
namespace {

// Wider than being a target: an image or text with raycastTarget set also stops the pointer, so a
// plain panel picture shields what is drawn under it.
bool catchesPointers(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (!c->active()) continue;
        if (dynamic_cast<const PointerTarget*>(c.get())) return true;
        if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget) return true;
        if (auto* text = dynamic_cast<const Text*>(c.get()); text && text->raycastTarget) return true;
    }
    return false;
}

bool hasActiveTarget(const SceneObject& object) {
    return std::any_of(object.components().begin(), object.components().end(), [](const auto& c) {
        return c->active() && dynamic_cast<const PointerTarget*>(c.get()) != nullptr;
    });
}

// Root first.
std::vector<const SceneObject*> chainOf(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) chain.push_back(o);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Position among siblings: children in their parent's order, roots in the scene's order.
long siblingIndex(const SceneObject& object) {
    if (const SceneObject* parent = object.parent()) {
        const auto& siblings = parent->children();
        return std::find(siblings.begin(), siblings.end(), &object) - siblings.begin();
    }
    const auto& all = object.scene().objects();
    return std::find_if(all.begin(), all.end(), [&](const auto& o) { return o.get() == &object; }) - all.begin();
}

}  // namespace

// ---- routing ----

bool UiSystem::drawnAbove(const SceneObject& a, const SceneObject& b) {
    const int orderA = Canvas::sortOrderOf(a);
    const int orderB = Canvas::sortOrderOf(b);
    if (orderA != orderB) return orderA > orderB;
    const auto chainA = chainOf(a);
    const auto chainB = chainOf(b);
    size_t i = 0;
    while (i < chainA.size() && i < chainB.size() && chainA[i] == chainB[i]) ++i;
    if (i == chainA.size()) return false;  // a is b or an ancestor of b
    if (i == chainB.size()) return true;   // a lies inside b
    // Both chains agree up to here, so these two are siblings or both roots, and the later one is
    // drawn on top.
    return siblingIndex(*chainA[i]) > siblingIndex(*chainB[i]);
}

SceneObject* UiSystem::raycast(Vec2 canvasPoint) const {
    SceneObject* top = nullptr;
    for (UiRect* rect : UiRect::active()) {
        SceneObject& object = rect->object();
        if (!catchesPointers(object) || !rect->contains(canvasPoint)) continue;
        if (top == nullptr || drawnAbove(object, *top)) top = &object;
    }
    return top;
}

SceneObject* UiSystem::targetFor(SceneObject* object) {
    // A raycast may end on a label or picture inside a button, which has no handler itself; the
    // climb finds the button.
    for (SceneObject* o = object; o != nullptr; o = o->parent())
        if (hasActiveTarget(*o)) return o;
    return nullptr;
}

SceneObject* UiSystem::pressedBy(int pointerId) const {
    auto it = tracks_.find(pointerId);
    return it == tracks_.end() ? nullptr : it->second.pressed.tryGet();
}

SceneObject* UiSystem::hoveredBy(int pointerId) const {
    auto it = tracks_.find(pointerId);
    return it == tracks_.end() ? nullptr : it->second.hovered.tryGet();
}

void UiSystem::onInput() {
    // Gestures begun while routing were fed their first events already; they go on next frame.
    const size_t gestures = gestures_.size();
    for (const PointerInput& in : input_.pointerEvents()) route(in);
    // Handlers may append gestures during the routing above, which leaves the earlier indexes
    // valid. front() is there for each, as gesture() stores at least one frame and emptied entries
    // are erased below.
    for (size_t i = 0; i < gestures; ++i) {
        for (const Feed& f : gestures_[i].front()) feed(f);
        gestures_[i].pop_front();
    }
    std::erase_if(gestures_, [](const auto& g) { return g.empty(); });
}

void UiSystem::route(const PointerInput& in) {
    const Vec2 canvas = screenToCanvas(in.position);
    auto [it, fresh] = tracks_.try_emplace(in.id);
    Track& track = it->second;
    if (fresh) track.lastPosition = canvas;
    PointerEvent e{in.id, canvas, in.position, canvas - track.lastPosition, track.pressPosition};
    track.lastPosition = canvas;
    SceneObject* under = targetFor(raycast(canvas));

    switch (in.action) {
        case PointerAction::Down:
            // The platform's screen in front of the game (a full-screen ad) takes the press.
            if (Engine::exists() && Engine::current().screenTaken()) {
                // Dropping the track leaves no pressed control behind, so the moves and the up of
                // this pointer press, drag and click nothing.
                tracks_.erase(it);
                return;
            }
            track.pressPosition = e.pressPosition = canvas;
            track.dragging = false;
            hoverOver(track, under, e);
            track.pressed = Ref<SceneObject>(under);
            deliver(under, PointerEventKind::Down, e);
            break;
        case PointerAction::Move:
            hoverOver(track, under, e);
            // Drags follow the control that took the press, wherever the pointer is now; a stick's
            // knob keeps getting them with the thumb outside its rect.
            if (SceneObject* pressed = in.pressed ? track.pressed.tryGet() : nullptr) {
                if (!track.dragging) {
                    track.dragging = true;
                    deliver(pressed, PointerEventKind::BeginDrag, e);
                }
                deliver(pressed, PointerEventKind::Drag, e);
            }
            break;
        case PointerAction::Up:
            hoverOver(track, under, e);
            if (SceneObject* pressed = track.pressed.tryGet()) {
                // The pointer that pressed a control lets go of it, even one hidden meanwhile.
                deliver(pressed, PointerEventKind::Up, e, true);
                // A click asks that the up lands on the same target as the down. A drag in between
                // does not rule it out: the control then hears Up, Click, EndDrag in that order.
                if (under == pressed) deliver(pressed, PointerEventKind::Click, e);
                if (track.dragging) deliver(pressed, PointerEventKind::EndDrag, e);
            }
            // The lifted pointer is over nothing, so the hovered control gets its Exit before the
            // track goes; the next use of the id starts afresh.
            hoverOver(track, nullptr, e);
            tracks_.erase(it);
            break;
    }
}

void UiSystem::hoverOver(Track& track, SceneObject* target, const PointerEvent& e) {
    SceneObject* previous = track.hovered.tryGet();
    if (previous == target) return;
    track.hovered = Ref<SceneObject>(target);
    deliver(previous, PointerEventKind::Exit, e);
    deliver(target, PointerEventKind::Enter, e);
}

void UiSystem::deliver(SceneObject* target, PointerEventKind kind, const PointerEvent& e, bool evenHidden) {
    if (target == nullptr || target->destroyPending()) return;
    // A handler may add components or hide the object; walk a snapshot and re-check each.
    const auto components = target->components();
    for (const auto& c : components) {
        auto* handler = dynamic_cast<PointerTarget*>(c.get());
        // For a hidden object active() is false while enabled() still tells whether the component
        // itself is switched on, which lets the final Up through.
        if (handler == nullptr || c->destroyed() || !(evenHidden ? c->enabled() : c->active())) continue;
        Engine::guard(*c, pointerEventName(kind), [&] { handler->handlePointer(kind, e); });
    }
}

// ---- scripted pointers ----

bool UiSystem::centreOf(SceneObject& object, const char* verb, Vec2& centre) {
    // The area is tested last because it reads the rect, which may be missing. Success clears
    // lastError_, so no older failure is left to be taken for this call's.
    const std::string what = std::string("cannot ") + verb + " " + object.path() + ": ";
    const UiRect* rect = object.get<UiRect>();
    if (object.destroyed() || object.destroyPending()) {
        lastError_ = what + "it is destroyed";
    } else if (!object.shownInTree()) {
        lastError_ = what + "it is hidden";
    } else if (rect == nullptr) {
        lastError_ = what + "it has no UiRect";
    } else if (const Rect r = rect->canvasRect(); r.size.x <= 0 || r.size.y <= 0) {
        lastError_ = what + "its rect has no area";
    } else {
        centre = r.center();
        lastError_.clear();
        return true;
    }
    return false;
}

void UiSystem::feed(const Feed& f) {
    // Scripted events enter as screen pixels like a finger's, and route() turns them back into
    // canvas units and looks for what is in front; the object named by the caller gets no special
    // treatment.
    const Vec2 screen = canvasToScreen(f.canvasPos);
    switch (f.action) {
        case PointerAction::Down: input_.pointerDown(f.id, screen); break;
        case PointerAction::Move: input_.pointerMove(f.id, screen); break;
        case PointerAction::Up: input_.pointerUp(f.id, screen); break;
    }
}

bool UiSystem::press(SceneObject& object) { return pressPointer(object) >= 0; }

int UiSystem::pressPointer(SceneObject& object) {
    Vec2 centre;
    if (!centreOf(object, "press", centre)) return -1;
    const int id = nextScriptedId_++;
    feed({PointerAction::Down, id, centre});
    held_.push_back({id, Ref<SceneObject>(object), centre, centre});
    return id;
}

bool UiSystem::movePointer(int pointerId, Vec2 canvasOffset) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == pointerId; });
    if (it == held_.end()) return false;
    // Offsets count from the press point and do not add up: (10, 0) and then (30, 0) leaves the
    // pointer 30 to the right, not 40.
    it->at = it->pressedAt + canvasOffset;
    feed({PointerAction::Move, pointerId, it->at});
    return true;
}

bool UiSystem::releasePointer(int pointerId) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == pointerId; });
    if (it == held_.end()) return false;
    feed({PointerAction::Up, pointerId, it->at});
    held_.erase(it);
    return true;
}

bool UiSystem::release(SceneObject& object) {
    // A control hidden while held still hears the pointer that pressed it let go, where it is.
    auto own = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.object == &object; });
    if (own != held_.end() && !object.shownInTree() && !object.destroyPending()) {
        feed({PointerAction::Up, own->id, own->at});
        held_.erase(own);
        lastError_.clear();
        return true;
    }
    Vec2 centre;
    if (!centreOf(object, "release", centre)) return false;
    if (held_.empty()) {
        lastError_ = "cannot release " + object.path() + ": no scripted pointer is down";
        return false;
    }
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.object == &object; });
    // No pointer was pressed on this object, so the newest one is lifted over it, as when
    // something dragged is dropped on a target. The list is not empty here.
    if (it == held_.end()) it = held_.end() - 1;
    feed({PointerAction::Up, it->id, centre});
    held_.erase(it);
    return true;
}

bool UiSystem::click(SceneObject& object) {
    Vec2 centre;
    if (!centreOf(object, "click", centre)) return false;
    const int id = nextScriptedId_++;
    // True means the down and up were fed, not that the control took them: something in front may
    // catch both. The pointer never enters held_, so a later release cannot pick it.
    feed({PointerAction::Down, id, centre});
    feed({PointerAction::Up, id, centre});
    return true;
}

bool UiSystem::drag(SceneObject& object, Vec2 canvasDelta, int steps) { return gesture(object, canvasDelta, steps, true); }

bool UiSystem::holdDrag(SceneObject& object, Vec2 canvasDelta, int steps) {
    return gesture(object, canvasDelta, steps, false);
}

bool UiSystem::gesture(SceneObject& object, Vec2 canvasDelta, int steps, bool lift) {
    Vec2 centre;
    if (!centreOf(object, "drag", centre)) return false;
    if (steps < 1) {
        lastError_ = "cannot drag " + object.path() + ": a drag needs 1 step or more, not " + std::to_string(steps);
        return false;
    }
    const int id = nextScriptedId_++;
    feed({PointerAction::Down, id, centre});
    std::deque<std::vector<Feed>> frames;
    // Each point is measured from the centre, so no rounding builds up: a delta of 90 in 3 steps
    // goes to 30, 60 and 90, one a frame.
    for (int k = 1; k <= steps; ++k)
        frames.push_back({{PointerAction::Move, id, centre + canvasDelta * (static_cast<float>(k) / steps)}});
    if (lift)
        frames.push_back({{PointerAction::Up, id, centre + canvasDelta}});
    else
        held_.push_back({id, Ref<SceneObject>(object), centre, centre + canvasDelta});
    gestures_.push_back(std::move(frames));
    return true;
}

bool UiSystem::pressAt(Vec2 canvasPoint) {
    const int id = nextScriptedId_++;
    feed({PointerAction::Down, id, canvasPoint});
    held_.push_back({id, Ref<SceneObject>(), canvasPoint, canvasPoint});
    return true;
}

bool UiSystem::releaseAt(Vec2 canvasPoint) {
    if (held_.empty()) {
        lastError_ = "no scripted pointer is down";
        return false;
    }
    const int id = held_.back().id;
    held_.pop_back();
    // The move comes first because Up alone starts no drag; with it the pressed control gets its
    // drag events up to the release point.
    feed({PointerAction::Move, id, canvasPoint});
    feed({PointerAction::Up, id, canvasPoint});
    return true;
}

}  // namespace sky
