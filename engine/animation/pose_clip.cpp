/*
 * Finds a track's rotation and position at a normalized time by mixing the two keys around it.
 * Looping clips also mix across the seam from last key to first; others hold their end keys. Keys
 * must be in rising order of time.
 */
#include "engine/animation/pose_clip.h"

#include <algorithm>
#include <cmath>

namespace sky {

PoseClip::Sample PoseClip::sample(const PoseTrack& track, double t) const {
    Sample out;
    if (track.keys.empty()) return out;
    const float at = loop ? static_cast<float>(t - std::floor(t)) : static_cast<float>(std::clamp(t, 0.0, 1.0));
    const PoseKey* a = &track.keys.back();
    const PoseKey* b = &track.keys.front();
    float share = 0;
    if (at < track.keys.front().time) {
        // Before the first key: from the last one (wrapped round) or held.
        if (loop) {
            // Keys at 0.2 and 0.8, sampled at 0.1: the span is 0.4 and the share (0.1 + 1 - 0.8) /
            // 0.4 = 0.75.
            const float span = track.keys.front().time + 1 - track.keys.back().time;
            share = span > 0 ? (at + 1 - track.keys.back().time) / span : 0;
        } else {
            a = b;
        }
    } else {
        // Still equal after the search when the time is at or past the last key.
        a = b = &track.keys.back();
        for (size_t i = 0; i + 1 < track.keys.size(); ++i) {
            if (at >= track.keys[i].time && at < track.keys[i + 1].time) {
                a = &track.keys[i];
                b = &track.keys[i + 1];
                share = (at - a->time) / (b->time - a->time);
                break;
            }
        }
        if (a == b && loop && track.keys.size() > 1) {
            // After the last key: on towards the first one of the next pass.
            b = &track.keys.front();
            const float span = b->time + 1 - a->time;
            share = span > 0 ? (at - a->time) / span : 0;
        }
    }
    out.rotation = fromEuler(a->rotation + (b->rotation - a->rotation) * share);
    if (a->position && b->position) out.position = *a->position + (*b->position - *a->position) * share;
    return out;
}

}  // namespace sky
