#pragma once
// A simple animation player: named clips of keyframed transforms and shown flags of the object and
// its children, and events that call operations of components at set times.
//
// Keys. Each key names an object by path relative to the player's object ("" is the object itself,
// "Panel/Bar" a descendant) and sets any of its local position, rotation (Euler degrees), scale and
// shown flag at a time. Each property of each path interpolates linearly between the keys that set
// it (rotation per Euler angle, so 0 to 360 turns once round), holds the first key's value before
// it and the last key's after it; shown switches at its keys.
//
// Events fire once each time the playhead passes their time, in time order: an event at 0 fires on
// the first frame, one at the clip's length when the clip ends, and a looping clip fires them all
// again each loop. They are called through their bindings, so a failing call is one error line. An
// event that stops, restarts or hides the player ends the events of that frame.
//
// The player advances in the animation stage by game time × the clip's speed. Scene files write
//   "clips": [{"name": "Loading", "length": 3, "loop": false, "speed": 1,
//              "keys": [{"path": "Bar", "time": 0, "scale": [0, 1, 1]}, {"path": "Bar", "time": 3, "scale": [1, 1, 1]}],
//              "events": [{"time": 1.5, "call": {"target": "@Loading:LoadingScript", "op": "ChangePercentage", "arg": 50}}]}]
// with lengths above 0, speeds of 0 or more and key and event times within 0..length.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"

namespace sky {

struct AnimationKey {
    std::string path;  // relative to the player's object; "" for the object itself
    float time = 0;    // seconds
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
    std::optional<bool> shown;
};

struct AnimationEvent {
    float time = 0;  // seconds
    Binding call;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    float speed = 1;
    std::vector<AnimationKey> keys;
    std::vector<AnimationEvent> events;
};

template <>
struct FieldCodec<AnimationClip> {
    static constexpr const char* expected =
        "a clip {\"name\", \"length\", \"loop\", \"speed\", \"keys\": [{\"path\", \"time\", ...}], \"events\": "
        "[{\"time\", \"call\"}]}";
    static bool read(const Json& j, AnimationClip& out, FieldReader& r);
};

class AnimationPlayer : public Component, public Animated {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;  // empty: the first clip
    bool playOnStart = true;

    static void describe(Schema<AnimationPlayer>& s);

    /// Plays the default clip from its start.
    void play();
    /// Plays the named clip from its start (again, when it is playing already).
    void play(const std::string& clip);
    /// Stops where it is; the pose stays as it was.
    void stop();
    bool isPlaying() const { return playing_; }
    /// Name of the clip playing or last played; empty before the first play.
    const std::string& currentClip() const;
    /// Seconds into the current pass of the clip.
    float time() const;
    /// Sets a clip's playback speed (0 freezes it where it is); negative speeds are refused.
    void setSpeed(const std::string& clip, float speed);
    float speed(const std::string& clip);

    void onEnable() override;
    void onDisable() override;
    /// Plays the default clip when `playOnStart` is set and code has neither played nor stopped
    /// one before.
    void onStart() override;
    void advance(float dt) override;

private:
    AnimationClip* find(const std::string& name);
    void apply(const AnimationClip& clip, float at);
    void fireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);
    SceneObject* target(const std::string& path);
    void reportOnce(const std::string& text);

    int current_ = -1;      // index into `clips`
    bool playing_ = false;
    bool played_ = false;   // code or onStart has played or stopped a clip
    bool fresh_ = false;    // events at the start position have not fired yet
    double position_ = 0;   // seconds of clip time since the clip started, across loops
    unsigned generation_ = 0;  // counts play and stop, so that an event can tell it ended its frame
    std::set<std::string> reported_;
};

}  // namespace sky
