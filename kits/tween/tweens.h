#pragma once
// Tweens: move a scene object to a position over a time, with an easing, an optional delay and a
// completion call.
//
// Add the module once: `engine.addModule<Tweens>()`; code reaches it with `Tweens::get()`.
//
//   Tweens::get().moveLocalX(strip, strip.localPosition().x - 970, 0.5f)
//       .ease(Ease::Linear)
//       .onComplete(binding);
//
// A tween's life, all in game seconds (Time::scale applies):
//   - It first advances in the animation stage of the frame after the one it was made in; like a
//     timed wait, the frame it was made in does not count.
//   - Its delay runs down first. At the advance where the delay is over, the tween reads the
//     object's current position (world, local, or local x) as its start; what is left of that
//     frame's time already counts towards the move.
//   - Each advance sets the position to start + (target - start) * ease(elapsed / seconds).
//   - At the end the target is set exactly, the tween is over (isTweening is false) and then its
//     completion call runs. A completion call that throws is one error line; the other tweens go
//     on. A completion call may start new tweens, on the same object too.
//   - A time of 0 (or less) lands at its first advance after the delay, then completes.
// A tween ends without its completion call when it is cancelled or when its object is destroyed
// (from the frame in which the destruction is requested). Hidden objects keep moving.
//
// Several tweens on one object all run, in the order they were made, and each calls its own
// completion at its own end; each frame the position written last, that of the latest-made tween
// still running, is the one that stays. Code that wants one move at a time guards it itself or
// cancels the running one first.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"

namespace sky {

enum class Ease {
    Linear,
    /// Exponential ease-out, 1 - 2^(-10 t): a fast start and a slow arrival, exactly on the target at t = 1.
    OutExpo,
};

/// Names one tween. Ids are never reused within a module, so a stale id matches nothing.
struct TweenId {
    std::uint64_t value = 0;
    bool operator==(const TweenId&) const = default;
    explicit operator bool() const { return value != 0; }
};

class Tweens;

/// Sets the options of a tween just made. Transient: use it in the statement that made the
/// tween and keep the TweenId instead. Options given after the tween has ended are ignored.
class Tween {
public:
    /// Default: Ease::OutExpo.
    Tween& ease(Ease ease);
    /// Game seconds to wait before the start position is read (negative counts as 0). Ignored once
    /// the tween has started.
    Tween& delay(float seconds);
    /// Replaces the completion call.
    Tween& onComplete(std::function<void()> call);
    /// Replaces the completion call with a call of a component's operation; it reads as empty (one
    /// error line at the end, no call) when that component is gone by then.
    Tween& onComplete(const Binding& call);

    TweenId id() const { return id_; }
    operator TweenId() const { return id_; }

private:
    friend class Tweens;
    Tween(Tweens& tweens, TweenId id) : tweens_(&tweens), id_(id) {}

    Tweens* tweens_;
    TweenId id_;
};

class Tweens : public Module {
public:
    /// The tween module of the current engine; throws MissingReference when it has none.
    static Tweens& get();

    /// Moves the object's world position to `to` over `seconds`.
    Tween move(SceneObject& object, Vec3 to, float seconds);
    /// Moves the object's position relative to its parent to `to` over `seconds`.
    Tween moveLocal(SceneObject& object, Vec3 to, float seconds);
    /// Moves the local x position only; local y and z keep whatever they are at each frame.
    Tween moveLocalX(SceneObject& object, float x, float seconds);

    /// Ends the tween where it is, without its completion call. False when it was not running.
    bool cancel(TweenId id);
    /// Cancels every tween of the object; returns how many there were.
    int cancelAll(const SceneObject& object);
    /// A tween of the object is waiting out its delay or moving.
    bool isTweening(const SceneObject& object) const;
    /// The tween is waiting out its delay or moving.
    bool isTweening(TweenId id) const;

    void onAnimate(float dt) override;

private:
    friend class Tween;
    enum class Target { World, Local, LocalX };

    struct Record {
        TweenId id;
        Ref<SceneObject> object;
        Target target;
        Vec3 to;               // LocalX: only x counts
        float seconds;         // >= 0
        Ease ease = Ease::OutExpo;
        float delay = 0;       // >= 0
        long long madeInFrame;
        double clock = 0;      // game seconds advanced so far, delay included
        bool started = false;  // the start position has been read
        Vec3 from{0, 0, 0};
        bool over = false;     // landed or cancelled; removed at the end of the next advance
        std::function<void()> complete;  // may be empty
    };

    Tween make(SceneObject& object, Target target, Vec3 to, float seconds);
    Record* find(TweenId id);
    const Record* find(TweenId id) const;
    static bool running(const Record& r);
    /// Advances one tween; may run its completion call, which may add tweens: `index`, not a
    /// reference, names it.
    void advance(size_t index, float dt);

    std::vector<Record> tweens_;  // in the order made
    std::uint64_t lastId_ = 0;
};

}  // namespace sky
