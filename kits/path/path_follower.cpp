/*
 * Turns the point list into a polyline with a running distance per sample, then moves the object
 * by advancing one distance and looking up its place there. samples_ and cumulative_ run in
 * parallel and must change together, and distance_ is measured on the same scale. Sampling comes
 * before wrapping and placing, since both read the sampled curve. An open path grows by redrawing
 * only its last segment and is trimmed at the front without renumbering distances.
 */
#include "kits/path/path_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace sky {
namespace {

constexpr int kSamplesPerSegment = 12;

// A centripetal Catmull-Rom piece from p1 to p2 (t from 0 to 1): knots spaced by the square root of
// the distances, so that a short piece between long ones (a turn at a corner) bends tightly instead
// of swinging wide or looping.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    // The floor of 0.001 avoids a division by zero where two points coincide, as they do at the
    // ends of an open path, whose end points are repeated.
    auto knot = [](Vec3 a, Vec3 b) { return std::max(std::sqrt(glm::distance(a, b)), 1e-3f); };
    const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    const float u = t1 + (t2 - t1) * t;
    const Vec3 a1 = ((t1 - u) * p0 + (u - t0) * p1) / (t1 - t0);
    const Vec3 a2 = ((t2 - u) * p1 + (u - t1) * p2) / (t2 - t1);
    const Vec3 a3 = ((t3 - u) * p2 + (u - t2) * p3) / (t3 - t2);
    const Vec3 b1 = ((t2 - u) * a1 + (u - t0) * a2) / (t2 - t0);
    const Vec3 b2 = ((t3 - u) * a2 + (u - t1) * a3) / (t3 - t1);
    return ((t2 - u) * b1 + (u - t1) * b2) / (t2 - t1);
}

}  // namespace

// Leaves the paused state alone: a waiting follower jumps to its new place but does not set off.
void PathFollower::setPoints(std::vector<Vec3> newPoints, float startDistance) {
    points = std::move(newPoints);
    sample();
    distance_ = wrap(startDistance);
    finished_ = false;
    place();
}

void PathFollower::pause() { paused_ = true; }

// Samples here because it may run before onStart, which then sets paused_ afresh from playOnStart.
// A finished path stays finished.
void PathFollower::resume() {
    if (!sampled_) sample();
    paused_ = false;
}

void PathFollower::onStart() {
    if (!sampled_) sample();
    place();
    paused_ = !playOnStart;
}

void PathFollower::onFrame() {
    if (paused_ || finished_ || samples_.size() < 2) return;
    distance_ += speed * Time::delta();
    if (!loop && distance_ >= length()) {
        distance_ = length();
        finished_ = true;
    }
    distance_ = wrap(distance_);
    place();
}

void PathFollower::sample() {
    samples_.clear();
    cumulative_.clear();
    sampled_ = true;
    const std::size_t n = points.size();
    if (n == 0) return;
    if (n == 1) {
        samples_.push_back(points[0]);
        cumulative_.push_back(0);
        return;
    }
    sampleFrom(0);
}

// Needs at least two points. A segment's end is left to the next segment as its first sample, and
// the last point closes the list: 4 points give 37 samples on an open path, 49 on a looping one.
void PathFollower::sampleFrom(std::size_t first) {
    const std::size_t n = points.size();
    // Neighbours past the ends: a looping path wraps; an open one repeats its end points.
    auto at = [&](long i) {
        if (loop) return points[static_cast<std::size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
        return points[static_cast<std::size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
    };
    const long segments = loop ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long s = static_cast<long>(first); s < segments; ++s)
        for (int k = 0; k < kSamplesPerSegment; ++k) {
            const Vec3 p = catmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), static_cast<float>(k) / kSamplesPerSegment);
            cumulative_.push_back(samples_.empty() ? 0 : cumulative_.back() + glm::distance(samples_.back(), p));
            samples_.push_back(p);
        }
    const Vec3 last = loop ? points[0] : points[n - 1];
    cumulative_.push_back(cumulative_.back() + glm::distance(samples_.back(), last));
    samples_.push_back(last);
}

void PathFollower::extend(const std::vector<Vec3>& morePoints) {
    if (morePoints.empty()) return;
    const std::size_t n = points.size();
    if (loop || n < 2 || !sampled_ || samples_.size() < static_cast<std::size_t>(kSamplesPerSegment) + 1) {
        std::vector<Vec3> all = points;
        all.insert(all.end(), morePoints.begin(), morePoints.end());
        const float at = distance_;
        setPoints(std::move(all), at);
        return;
    }
    // The last segment was drawn towards a repeated end point; with a successor it bends into the
    // new points, so it is drawn again (the object is rarely on it: routes extend well ahead).
    samples_.resize(samples_.size() - 1 - kSamplesPerSegment);
    cumulative_.resize(samples_.size());
    points.insert(points.end(), morePoints.begin(), morePoints.end());
    // n is still the old count, so n - 2 starts the segment just dropped. Adding 2 points to 4
    // cuts 37 samples to 24, then ends at 61.
    sampleFrom(n - 2);
    finished_ = false;
}

// At 100 m with `metres` 20, the first segment goes only once the second one ends before 80 m. At
// least three points stay, so extend can redraw the last segment with its true predecessor.
void PathFollower::forgetBehind(float metres) {
    if (loop) return;
    // Whole segments only, keeping one point before the object's segment for the curve's shape.
    while (points.size() > 3 && samples_.size() > 2 * static_cast<std::size_t>(kSamplesPerSegment) &&
           cumulative_[2 * kSamplesPerSegment] < distance_ - metres) {
        points.erase(points.begin());
        samples_.erase(samples_.begin(), samples_.begin() + kSamplesPerSegment);
        cumulative_.erase(cumulative_.begin(), cumulative_.begin() + kSamplesPerSegment);
    }
}

float PathFollower::wrap(float metres) const {
    const float total = length();
    if (total <= 0) return 0;
    if (loop) {
        // fmod keeps the sign of its input: on a 50 m loop, 50.4 becomes 0.4, while -0.4 needs one
        // more length to become 49.6.
        const float wrapped = std::fmod(metres, total);
        return wrapped < 0 ? wrapped + total : wrapped;
    }
    // The lower bound rises above 0 once forgetBehind has dropped segments.
    return std::clamp(metres, cumulative_.front(), total);
}

// Needs at least two samples, or the size minus 2 underflows. With distances 0, 2 and 5, both 2 m
// and the very end at 5 m give piece 1.
std::size_t PathFollower::pieceAt(float metres) const {
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), metres);
    const auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - cumulative_.begin() - 1, 0));
    return std::min(i, samples_.size() - 2);
}

Vec3 PathFollower::pointAt(float metres) const {
    if (samples_.empty()) return object().position();
    if (samples_.size() == 1) return samples_[0];
    const float m = wrap(metres);
    const std::size_t i = pieceAt(m);
    const float piece = cumulative_[i + 1] - cumulative_[i];
    const float t = piece > 0 ? (m - cumulative_[i]) / piece : 0;
    return samples_[i] + (samples_[i + 1] - samples_[i]) * std::clamp(t, 0.0f, 1.0f);
}

Vec3 PathFollower::directionAt(float metres) const {
    if (samples_.size() < 2) return object().forward();
    const std::size_t i = pieceAt(wrap(metres));
    const Vec3 d = samples_[i + 1] - samples_[i];
    const float len = glm::length(d);
    return len > 0 ? d / len : object().forward();
}

void PathFollower::place() {
    if (samples_.empty()) return;
    object().setPosition(pointAt(distance_));
    if (!faceAlongPath) return;
    Vec3 flat = directionAt(distance_);
    flat.y = 0;
    // A nearly vertical stretch has no usable ground heading, so the object keeps its rotation.
    if (glm::length(flat) > 1e-4f) object().setRotation(lookRotation(glm::normalize(flat)));
}

void PathFollower::describe(Schema<PathFollower>& s) {
    s.field("points", &PathFollower::points)
        .field("speed", &PathFollower::speed)
        .field("loop", &PathFollower::loop)
        .field("playOnStart", &PathFollower::playOnStart)
        .field("faceAlongPath", &PathFollower::faceAlongPath)
        .op("Pause", &PathFollower::pause)
        .op("Resume", &PathFollower::resume);
}

}  // namespace sky
