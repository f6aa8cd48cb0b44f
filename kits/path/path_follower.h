#pragma once
// Moves its object along a smooth path through a list of points at a steady speed, facing along
// the path: a traffic car on its lane, a patrol boat, a camera on rails.
//
// The curve passes through every point (a centripetal Catmull-Rom curve, which turns tightly
// where points lie close together and never loops), sampled once into short straight pieces so that the speed is in metres per second along the curve. A
// looping path closes from the last point back to the first. A path that does not loop stops at
// its last point and reports `finished()`.
//
// `pause()` stops the object where it is and keeps its place on the path; `resume()` goes on
// from there. Points come from the scene (`points`, world positions) or from code (`setPoints`).
//
// An open path can grow as the object goes (`extend`), a route planned a street at a time: the
// distance travelled keeps counting from the first point ever given, and the curve well behind the
// object is let go (`forgetBehind`), so a route driven for hours holds only its last stretch.
#include <algorithm>
#include <vector>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class PathFollower : public Component {
public:
    /// World positions the curve passes through, in order.
    std::vector<Vec3> points;
    /// Metres per second along the curve.
    float speed = 8;
    bool loop = true;
    /// Starts moving when the scene starts; otherwise waits for resume().
    bool playOnStart = true;
    /// Turns the object to face along the path, keeping its up the world's up.
    bool faceAlongPath = true;

    /// Replaces the path; the object goes to `startDistance` metres along it at once.
    void setPoints(std::vector<Vec3> newPoints, float startDistance = 0);
    /// Adds points to the end of an open path; the object keeps its place and distance. A path
    /// that had finished goes on. On a looping path it is setPoints with the longer list.
    void extend(const std::vector<Vec3>& morePoints);
    /// Lets go of the curve more than `metres` behind the object (open paths; distances keep
    /// their meaning, pointAt clamps to what is kept).
    void forgetBehind(float metres);
    /// Metres of curve left ahead of the object (0 on a looping path).
    float remaining() const { return loop ? 0 : std::max(0.0f, length() - distance_); }
    void pause();
    void resume();
    bool paused() const { return paused_; }
    /// A path that does not loop has reached its end.
    bool finished() const { return finished_; }
    /// Metres travelled along the curve from its first point (wraps on a looping path).
    float distance() const { return distance_; }
    /// Length of the curve in metres (a looping path includes the closing piece; a grown path
    /// counts from its first point ever, also once that stretch is forgotten).
    float length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
    /// The point `metres` along the curve (wrapped or clamped), and its direction there.
    Vec3 pointAt(float metres) const;
    Vec3 directionAt(float metres) const;

    void onStart() override;
    void onFrame() override;

    static void describe(Schema<PathFollower>& s);

private:
    void sample();
    // Samples the segments from points[first] on, after what is already sampled.
    void sampleFrom(std::size_t first);
    void place();
    // Index of the sampled piece that holds `metres` (already wrapped or clamped).
    std::size_t pieceAt(float metres) const;
    float wrap(float metres) const;

    std::vector<Vec3> samples_;      // the curve as a polyline
    std::vector<float> cumulative_;  // metres from the start to each sample
    float distance_ = 0;
    bool paused_ = true;
    bool finished_ = false;
    bool sampled_ = false;
};

}  // namespace sky
