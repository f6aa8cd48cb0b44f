/*
 * Moves a playhead through one clip at a time, poses the object and its descendants from the keys,
 * and calls the clip's events. While enabled, the player is registered with the engine as
 * animated; `advance` then moves the position, applies the pose and fires the events passed, in
 * that order. play and stop change the shared playback state and raise generation_. Since an event
 * may call either of them in the middle of a frame, the code that fires events compares that
 * counter to see whether its frame is still valid.
 */
#include "engine/animation/animation_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace sky {
namespace {

// The value of one Vec3 property of one path at time `at`: linear between the keys around it.
std::optional<Vec3> sample(const std::vector<const AnimationKey*>& keys, float at,
                           std::optional<Vec3> AnimationKey::*property) {
    // The keys need not be sorted: one pass finds the nearest on each side. At equal times
    // `before` takes the last listed and `after` the first, so two keys at 1 s make a jump,
    // approaching the first value and showing the second from 1 s on.
    const AnimationKey* before = nullptr;
    const AnimationKey* after = nullptr;
    for (const AnimationKey* k : keys) {
        if (!(k->*property)) continue;
        if (k->time <= at && (before == nullptr || k->time >= before->time)) before = k;
        if (k->time >= at && (after == nullptr || k->time < after->time)) after = k;
    }
    if (before == nullptr && after == nullptr) return std::nullopt;
    if (before == nullptr) return *(after->*property);
    // Also covers a key exactly at `at`, where both pointers have the same time and the division
    // below would be by zero.
    if (after == nullptr || after->time <= before->time) return *(before->*property);
    // With keys at 0 and 3 s, 1.5 s gives t = 0.5, halfway between their values.
    const float t = (at - before->time) / (after->time - before->time);
    return lerp(*(before->*property), *(after->*property), t);
}

// The shown flag of one path at time `at`: the last key at or before it, else the first key.
std::optional<bool> sampleShown(const std::vector<const AnimationKey*>& keys, float at) {
    // For true at 1 s and false at 2 s, the result is true at 0.5 s (first key), true at 1.5 s and
    // false from 2 s.
    const AnimationKey* last = nullptr;
    const AnimationKey* first = nullptr;
    for (const AnimationKey* k : keys) {
        if (!k->shown) continue;
        if (k->time <= at && (last == nullptr || k->time >= last->time)) last = k;
        if (first == nullptr || k->time < first->time) first = k;
    }
    const AnimationKey* chosen = last != nullptr ? last : first;
    return chosen != nullptr ? chosen->shown : std::nullopt;
}

}  // namespace

// play is overloaded, so the casts choose which version each operation name calls: Play takes
// nothing, PlayClip a clip name.
void AnimationPlayer::describe(Schema<AnimationPlayer>& s) {
    s.field("clips", &AnimationPlayer::clips)
        .field("defaultClip", &AnimationPlayer::defaultClip)
        .field("playOnStart", &AnimationPlayer::playOnStart)
        .op("Play", static_cast<void (AnimationPlayer::*)()>(&AnimationPlayer::play))
        .op("PlayClip", static_cast<void (AnimationPlayer::*)(const std::string&)>(&AnimationPlayer::play))
        .op("Stop", &AnimationPlayer::stop);
}

// Without the set, a missing child would log the same line every frame.
void AnimationPlayer::reportOnce(const std::string& text) {
    if (reported_.insert(text).second) Log::error(object().path() + " AnimationPlayer: " + text);
}

// The first clip of that name wins. The pointer leads into `clips` and holds only until that
// vector changes.
AnimationClip* AnimationPlayer::find(const std::string& name) {
    for (AnimationClip& c : clips)
        if (c.name == name) return &c;
    reportOnce("no clip named \"" + name + "\"");
    return nullptr;
}

void AnimationPlayer::onEnable() { Engine::current().addAnimated(this); }

void AnimationPlayer::onDisable() { Engine::current().removeAnimated(this); }

void AnimationPlayer::onStart() {
    if (playOnStart && !played_) play();
}

// ---- playing ----

void AnimationPlayer::play() {
    if (!defaultClip.empty()) return play(defaultClip);
    if (clips.empty()) return reportOnce("has no clips to play");
    play(clips.front().name);
}

void AnimationPlayer::play(const std::string& clip) {
    const AnimationClip* c = find(clip);
    if (c == nullptr) return;
    // Kept as an index, so `clips` must not be reordered or shortened while a clip is current.
    current_ = static_cast<int>(c - clips.data());
    position_ = 0;
    // fresh_ lets the next advance fire events at 0, which the usual range leaves out.
    playing_ = played_ = fresh_ = true;
    ++generation_;
}

void AnimationPlayer::stop() {
    playing_ = false;
    played_ = true;  // code has decided: the first frame does not start the default clip after all
    ++generation_;
}

const std::string& AnimationPlayer::currentClip() const {
    static const std::string none;
    return current_ >= 0 ? clips[static_cast<size_t>(current_)].name : none;
}

// For a length of 3 and a position of 7, a looping clip gives 1 and any other gives 3.
float AnimationPlayer::time() const {
    if (current_ < 0) return 0;
    const AnimationClip& c = clips[static_cast<size_t>(current_)];
    if (c.length <= 0) return 0;
    return static_cast<float>(c.loop ? std::fmod(position_, static_cast<double>(c.length))
                                     : std::min(position_, static_cast<double>(c.length)));
}

void AnimationPlayer::setSpeed(const std::string& clip, float newSpeed) {
    AnimationClip* c = find(clip);
    if (c == nullptr) return;
    // Written as a negated >= so that NaN is refused as well.
    if (!(newSpeed >= 0)) return reportOnce("cannot play clip \"" + clip + "\" at a negative speed");
    c->speed = newSpeed;
}

float AnimationPlayer::speed(const std::string& clip) {
    const AnimationClip* c = find(clip);
    return c != nullptr ? c->speed : 0.0f;
}

// ---- the animation stage ----

void AnimationPlayer::advance(float dt) {
    if (!playing_ || current_ < 0) return;
    const AnimationClip& clip = clips[static_cast<size_t>(current_)];
    const double length = clip.length;
    const double from = position_;
    // `speed` is a public field that can be set past setSpeed, so a negative value is treated as 0
    // here.
    double to = from + static_cast<double>(dt) * std::max(0.0f, clip.speed);
    // Stopping exactly at the length lets an event placed there fire and makes the end test below
    // come true.
    if (!clip.loop || length <= 0) to = std::min(to, std::max(length, 0.0));
    position_ = to;
    const unsigned generation = generation_;
    const bool includeFrom = fresh_;
    // Cleared before the events run, because one of them may call play and set it again.
    fresh_ = false;
    apply(clip, time());
    fireEvents(clip, from, to, includeFrom);
    // If an event called play, the counter differs and the newly started clip is left running.
    if (generation_ == generation && (!clip.loop || length <= 0) && to >= length) playing_ = false;
}

SceneObject* AnimationPlayer::target(const std::string& path) {
    if (path.empty()) return &object();
    SceneObject* o = object().find(path);
    if (o == nullptr) reportOnce("no child \"" + path + "\" to animate");
    return o;
}

void AnimationPlayer::apply(const AnimationClip& clip, float at) {
    // Group the keys by path, in the order the paths first appear.
    std::vector<std::pair<const std::string*, std::vector<const AnimationKey*>>> tracks;
    for (const AnimationKey& k : clip.keys) {
        auto it = std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return *t.first == k.path; });
        if (it == tracks.end()) it = tracks.insert(tracks.end(), {&k.path, {}});
        it->second.push_back(&k);
    }
    // Each property is sampled on its own, so a key that sets only the scale does not interrupt
    // the movement between two position keys.
    for (const auto& [path, keys] : tracks) {
        SceneObject* o = target(*path);
        if (o == nullptr) continue;
        if (auto p = sample(keys, at, &AnimationKey::position)) o->setLocalPosition(*p);
        if (auto r = sample(keys, at, &AnimationKey::rotation)) o->setLocalEulerAngles(*r);
        if (auto s = sample(keys, at, &AnimationKey::scale)) o->setLocalScale(*s);
        if (auto shown = sampleShown(keys, at)) o->setShown(*shown);
    }
}

void AnimationPlayer::fireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
    if (clip.events.empty() || clip.length <= 0) return;
    std::vector<const AnimationEvent*> order;
    for (const AnimationEvent& e : clip.events) order.push_back(&e);
    // Events at the same time keep their order in the list.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->time < b->time; });

    const double length = clip.length;
    // A long frame can cross several loops. With length 3, moving from 2.5 to 6.5 covers passes 0
    // to 2, and an event at 1 s lies at 1, 4 and 7, of which only 4 is in range.
    const long long firstPass = clip.loop ? static_cast<long long>(std::floor(from / length)) : 0;
    const long long lastPass = clip.loop ? static_cast<long long>(std::floor(to / length)) : 0;
    const unsigned generation = generation_;
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        for (const AnimationEvent* e : order) {
            const double at = static_cast<double>(pass) * length + e->time;
            // The start is left out because the previous frame already fired it; only a fresh
            // start includes it.
            if (at > to || at < from || (at == from && !includeFrom)) continue;
            e->call.invoke();
            // The call may have stopped, restarted or hidden this player: its frame ends here.
            if (generation_ != generation || !active()) return;
        }
    }
}

}  // namespace sky
