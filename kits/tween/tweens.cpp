/*
 * Keeps a list of position tweens and steps them in the animation stage. A move call appends a
 * record and returns a Tween, whose option calls look the record up again by id because the vector
 * may move its records as it grows. onAnimate() walks the list by index, and advance() moves one
 * object and may run its completion call. Cancelling or landing only sets `over`; records are
 * erased after the walk, so indices hold while it runs.
 */
#include "kits/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sky {
namespace {

// Elapsed time is a sum of float frame times; allow for its drift so that ten frames of 0.1 s
// land a 1 s tween on the tenth frame rather than the eleventh.
constexpr double kTimeSlack = 1e-6;

float eased(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        // The formula alone reaches only about 0.999 at t = 1, so the end is pinned to 1. At t =
        // 0.1 half the way is already done: 1 - 2^-1 = 0.5.
        case Ease::OutExpo: return t >= 1 ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    }
    return t;
}

// Negative and NaN times count as 0: a broken time must not put NaN into a transform.
float nonNegative(float seconds) { return seconds > 0 ? seconds : 0; }

}  // namespace

// ---- options ----

Tween& Tween::ease(Ease ease) {
    if (auto* r = tweens_->find(id_)) r->ease = ease;
    return *this;
}

Tween& Tween::delay(float seconds) {
    // Once the start position is read, a new delay would shift the elapsed time and make the
    // object jump.
    if (auto* r = tweens_->find(id_); r && !r->started) r->delay = nonNegative(seconds);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> call) {
    if (auto* r = tweens_->find(id_)) r->complete = std::move(call);
    return *this;
}

Tween& Tween::onComplete(const Binding& call) {
    // The lambda holds its own copy of the binding and tests it only when the tween ends. The
    // exception surfaces inside the Engine::guard call of advance().
    return onComplete([call] {
        if (call.operation == nullptr) throw std::runtime_error("the completion call names no operation");
        call.invoke();  // logs its own failure
    });
}

// ---- the module ----

Tweens& Tweens::get() {
    if (Engine::exists())
        if (auto* t = Engine::current().module<Tweens>()) return *t;
    // Reached without an engine as well as with one that lacks the module.
    throw MissingReference("the engine has no Tweens module (add it with engine.addModule<Tweens>())");
}

Tween Tweens::move(SceneObject& object, Vec3 to, float seconds) { return make(object, Target::World, to, seconds); }

Tween Tweens::moveLocal(SceneObject& object, Vec3 to, float seconds) {
    return make(object, Target::Local, to, seconds);
}

Tween Tweens::moveLocalX(SceneObject& object, float x, float seconds) {
    return make(object, Target::LocalX, Vec3(x, 0, 0), seconds);
}

Tween Tweens::make(SceneObject& object, Target target, Vec3 to, float seconds) {
    Record r;
    // Counting starts at 1, which leaves 0 as the id that names no tween.
    r.id = TweenId{++lastId_};
    r.object = Ref<SceneObject>(object);
    r.target = target;
    r.to = to;
    r.seconds = nonNegative(seconds);
    r.madeInFrame = Engine::current().frame();
    tweens_.push_back(std::move(r));
    return Tween(*this, tweens_.back().id);
}

bool Tweens::running(const Record& r) {
    // A record whose object is gone or about to go counts as ended even before `over` is set.
    const SceneObject* o = r.object.tryGet();
    return !r.over && o != nullptr && !o->destroyPending();
}

Tweens::Record* Tweens::find(TweenId id) {
    return const_cast<Record*>(static_cast<const Tweens*>(this)->find(id));
}

const Tweens::Record* Tweens::find(TweenId id) const {
    for (const Record& r : tweens_)
        if (r.id == id && running(r)) return &r;
    return nullptr;
}

bool Tweens::cancel(TweenId id) {
    Record* r = find(id);
    if (r == nullptr) return false;
    // Erasing here would shift the indices of a walk in progress, as a completion call may cancel
    // tweens; onAnimate() removes the record.
    r->over = true;
    return true;
}

int Tweens::cancelAll(const SceneObject& object) {
    int cancelled = 0;
    for (Record& r : tweens_)
        if (running(r) && r.object == &object) {
            r.over = true;
            ++cancelled;
        }
    return cancelled;
}

bool Tweens::isTweening(const SceneObject& object) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Record& r) { return running(r) && r.object == &object; });
}

bool Tweens::isTweening(TweenId id) const { return find(id) != nullptr; }

void Tweens::onAnimate(float dt) {
    const long long frame = Engine::current().frame();
    // Tweens made during the walk (by completion calls) are appended and wait for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i)
        if (!tweens_[i].over && tweens_[i].madeInFrame != frame) advance(i, dt);
    std::erase_if(tweens_, [](const Record& r) { return !running(r); });
}

void Tweens::advance(size_t index, float dt) {
    Record& r = tweens_[index];
    SceneObject* object = r.object.tryGet();
    if (object == nullptr || object->destroyPending()) {
        r.over = true;
        return;
    }
    r.clock += dt;
    // The clock keeps counting through the delay, so any surplus of this frame goes into the move.
    if (r.clock + kTimeSlack < r.delay) return;

    auto read = [&] {
        switch (r.target) {
            case Target::World: return object->position();
            case Target::Local: return object->localPosition();
            case Target::LocalX: return Vec3(object->localPosition().x, 0, 0);
        }
        return Vec3(0);
    };
    if (!r.started) {
        r.from = read();
        r.started = true;
    }
    // The slack can let a tween start a hair before its delay is over, which would make this
    // difference negative.
    const double moved = std::max(0.0, r.clock - r.delay);
    // With `seconds` 0 this is always true, so the division below never sees a zero. With a delay
    // of 0.5, `seconds` 1 and a clock of 0.75, `moved` is 0.25 and a linear tween stands a quarter
    // of the way.
    const bool landed = moved + kTimeSlack >= r.seconds;
    const Vec3 at = landed ? r.to : r.from + (r.to - r.from) * eased(r.ease, static_cast<float>(moved / r.seconds));
    switch (r.target) {
        case Target::World: object->setPosition(at); break;
        case Target::Local: object->setLocalPosition(at); break;
        case Target::LocalX: {
            // Read afresh at each advance so that y and z written by others are kept.
            Vec3 p = object->localPosition();
            p.x = at.x;
            object->setLocalPosition(p);
            break;
        }
    }
    if (!landed) return;

    // Set before the call, so find() and isTweening() already see this tween as ended from inside
    // it.
    r.over = true;
    // The call may add tweens and so move the records: nothing of `r` is used after it.
    std::function<void()> complete = std::move(r.complete);
    if (complete) Engine::guard(object->path() + " tween completion", complete);
}

}  // namespace sky
