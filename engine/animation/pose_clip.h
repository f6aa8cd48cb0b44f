#pragma once
// A pose clip: the local rotations (and, for some bones, the local positions) of a character's
// humanoid bones over one pass, keyed at shares of the pass (0..1). Made by code (kits build their
// walk, run and other clips), played by the Animator states that carry it.
//
// Each track interpolates linearly between its keys, per Euler angle and per position axis; a
// looping clip wraps from its last key back to its first, a clip that does not loop holds its
// first key before it and its last key after it.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace sky {

struct PoseKey {
    float time = 0;     // share of the pass, 0..1
    Vec3 rotation{0};   // local Euler degrees
    std::optional<Vec3> position;  // local metres; only where every key of the track has one
};

struct PoseTrack {
    std::string bone;  // a humanoid bone name
    std::vector<PoseKey> keys;  // in time order
};

struct PoseClip {
    std::string name;
    std::vector<PoseTrack> tracks;
    bool loop = true;
    /// Metres the character moves over one pass played at speed 1 (0: played in place), so that a
    /// state can play it as fast as the character goes and its feet do not slide.
    float stride = 0;

    /// The pose of `track` at normalized time `t` (past 1: the next loop, or the end).
    struct Sample {
        Quat rotation{1, 0, 0, 0};
        std::optional<Vec3> position;
    };
    Sample sample(const PoseTrack& track, double t) const;
};

}  // namespace sky
