/*
 * Stores the lanes and the sidewalk graph as flat arrays linked by index, and answers
 * nearest-place and route queries on them. Building has an order: intersections go in before the
 * lanes that name them, `connectLanes` runs once the lanes are in, and walk points exist before a
 * walk uses them. The queries then only read: they scan the lanes or walk edges for the nearest
 * one by ground distance, and routes run a graph search from the edge found.
 */
#include "kits/citygen/road_network.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace sky {

namespace {

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Nearest point to p on the segment a-b, on the ground plane (y taken from the segment).
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b, float& t) {
    const Vec3 ab = flat(b - a);
    const float len2 = glm::dot(ab, ab);
    // Clamping keeps the result between the ends: with a at x 0, b at x 10 and p at x 13, t is 130
    // / 100 = 1.3, cut to 1, so the answer is b. A segment with no ground length gives a.
    t = len2 > 0 ? std::clamp(glm::dot(flat(p - a), ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + (b - a) * t;
}

// Returned by reference for unknown lanes, so it must outlive the call.
const std::vector<int> kNone;

}  // namespace

const std::vector<int>& RoadNetwork::nextLanes(int lane) const {
    // The test is against `next_`, which `connectLanes` sizes; until that has run, each lane
    // counts as unknown here.
    if (lane < 0 || lane >= static_cast<int>(next_.size())) return kNone;
    return next_[static_cast<size_t>(lane)];
}

LanePoint RoadNetwork::nearestLane(Vec3 position) const {
    LanePoint best;
    best.distance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < lanes_.size(); ++i) {
        float t = 0;
        const Vec3 q = closestOnSegment(position, lanes_[i].start, lanes_[i].end, t);
        const float d = glm::length(flat(position - q));
        if (d < best.distance) best = {static_cast<int>(i), q, t * lanes_[i].length(), d};
    }
    // Without lanes the distance would still be the huge starting value.
    if (best.lane < 0) best.distance = 0;
    return best;
}

Vec3 RoadNetwork::pointOnLane(int lane, float metres) const {
    if (lane < 0 || lane >= static_cast<int>(lanes_.size())) return {0, 0, 0};
    const Lane& l = lanes_[static_cast<size_t>(lane)];
    return l.start + l.direction * std::clamp(metres, 0.0f, l.length());
}

// With no edges, `edge` is -1 and `point` keeps the caller's value, which is why callers preset
// it.
void RoadNetwork::nearestEdge(Vec3 p, int& edge, Vec3& point) const {
    edge = -1;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < walkEdges_.size(); ++i) {
        float t = 0;
        const Vec3 q = closestOnSegment(p, walkPoints_[static_cast<size_t>(walkEdges_[i].a)],
                                        walkPoints_[static_cast<size_t>(walkEdges_[i].b)], t);
        const float d = glm::length(flat(p - q));
        if (d < best) {
            best = d;
            edge = static_cast<int>(i);
            point = q;
        }
    }
}

Vec3 RoadNetwork::nearestSidewalkPoint(Vec3 position) const {
    int edge = -1;
    Vec3 q = position;
    nearestEdge(position, edge, q);
    return q;
}

std::vector<Vec3> RoadNetwork::sidewalkRoute(Vec3 from, Vec3 to) const {
    int startEdge = -1, endEdge = -1;
    Vec3 start = from, end = to;
    nearestEdge(from, startEdge, start);
    nearestEdge(to, endEdge, end);
    // Both searches scan the same edges, so if the first finds one, the second does too.
    if (startEdge < 0) return {};
    if (startEdge == endEdge) return {start, end};

    // Dijkstra over the walk points, seeded with both ends of the starting edge.
    const size_t n = walkPoints_.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> previous(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const auto& se = walkEdges_[static_cast<size_t>(startEdge)];
    for (int p : {se.a, se.b}) {
        // The starting cost is the partial walk from `start` to that end of its edge.
        const float c = glm::distance(start, walkPoints_[static_cast<size_t>(p)]);
        if (c < cost[static_cast<size_t>(p)]) {
            cost[static_cast<size_t>(p)] = c;
            open.push({c, p});
        }
    }
    while (!open.empty()) {
        const auto [c, p] = open.top();
        open.pop();
        // A point is pushed again when its cost drops, so older, dearer entries are skipped here.
        if (c > cost[static_cast<size_t>(p)]) continue;
        for (int e : walkAdjacent_[static_cast<size_t>(p)]) {
            const Edge& edge = walkEdges_[static_cast<size_t>(e)];
            const int q = edge.a == p ? edge.b : edge.a;
            const float nc = c + glm::distance(walkPoints_[static_cast<size_t>(p)], walkPoints_[static_cast<size_t>(q)]);
            if (nc < cost[static_cast<size_t>(q)]) {
                cost[static_cast<size_t>(q)] = nc;
                previous[static_cast<size_t>(q)] = p;
                open.push({nc, q});
            }
        }
    }
    const auto& ee = walkEdges_[static_cast<size_t>(endEdge)];
    const auto total = [&](int p) {
        return cost[static_cast<size_t>(p)] + glm::distance(walkPoints_[static_cast<size_t>(p)], end);
    };
    // The last stretch counts too: costs 12 and 15 with 6 and 2 metres left make 18 against 17, so
    // b wins although a is cheaper to reach.
    int last = total(ee.a) <= total(ee.b) ? ee.a : ee.b;
    if (cost[static_cast<size_t>(last)] == std::numeric_limits<float>::max()) return {};  // not joined
    std::vector<Vec3> route{end};
    // Runs backwards from the goal until a seeded point, whose previous is -1; hence the reverse
    // below.
    for (int p = last; p >= 0; p = previous[static_cast<size_t>(p)]) route.push_back(walkPoints_[static_cast<size_t>(p)]);
    route.push_back(start);
    std::reverse(route.begin(), route.end());
    return route;
}

std::vector<RoadNetwork::WalkStep> RoadNetwork::walkSteps(int point) const {
    std::vector<WalkStep> steps;
    if (point < 0 || point >= static_cast<int>(walkAdjacent_.size())) return steps;
    for (int e : walkAdjacent_[static_cast<size_t>(point)]) {
        const Edge& edge = walkEdges_[static_cast<size_t>(e)];
        steps.push_back({edge.a == point ? edge.b : edge.a, edge.crossing});
    }
    return steps;
}

// The index returned is the order of adding; the planner's `node` relies on this by adding row by
// row.
int RoadNetwork::addIntersection(Vec3 position, GroundRect area) {
    intersections_.push_back({position, area, {}, {}});
    return static_cast<int>(intersections_.size()) - 1;
}

int RoadNetwork::addLane(Lane lane) {
    const Vec3 d = lane.end - lane.start;
    // Replaces the direction passed in, so `pointOnLane` can scale it by metres; a zero-length
    // lane keeps the given one.
    if (glm::length(d) > 0) lane.direction = glm::normalize(d);
    const int id = static_cast<int>(lanes_.size());
    if (lane.from >= 0 && lane.from < static_cast<int>(intersections_.size()))
        intersections_[static_cast<size_t>(lane.from)].lanesOut.push_back(id);
    if (lane.to >= 0 && lane.to < static_cast<int>(intersections_.size()))
        intersections_[static_cast<size_t>(lane.to)].lanesIn.push_back(id);
    lanes_.push_back(lane);
    return id;
}

void RoadNetwork::connectLanes() {
    // Starts afresh, so a repeated call doesn't duplicate links.
    next_.assign(lanes_.size(), {});
    for (size_t i = 0; i < lanes_.size(); ++i) {
        const Lane& in = lanes_[i];
        if (in.to < 0) continue;
        for (int out : intersections_[static_cast<size_t>(in.to)].lanesOut) {
            const Lane& o = lanes_[static_cast<size_t>(out)];
            // Both directions of a segment share a road id. Returning to the same intersection by
            // a different road stays allowed.
            if (o.to == in.from && o.road == in.road) continue;  // no turning back
            next_[i].push_back(out);
        }
    }
}

int RoadNetwork::addWalkPoint(Vec3 position) {
    walkPoints_.push_back(position);
    // Kept in step with `walkPoints_`, so one index serves both.
    walkAdjacent_.emplace_back();
    return static_cast<int>(walkPoints_.size()) - 1;
}

void RoadNetwork::addWalk(std::vector<int> points, bool closed) {
    if (points.size() < 2) return;
    // Points 0, 1, 2, 3 become 0, 1, 2, 3, 0: four edges and a five-point line.
    if (closed) points.push_back(points.front());
    std::vector<Vec3> line;
    for (size_t i = 0; i < points.size(); ++i) {
        line.push_back(walkPoints_[static_cast<size_t>(points[i])]);
        if (i == 0) continue;
        const int e = static_cast<int>(walkEdges_.size());
        walkEdges_.push_back({points[i - 1], points[i], !closed && points.size() == 2});
        // Listed at both ends, so the edge can be walked either way.
        walkAdjacent_[static_cast<size_t>(points[i - 1])].push_back(e);
        walkAdjacent_[static_cast<size_t>(points[i])].push_back(e);
    }
    sidewalks_.push_back(std::move(line));
}

}  // namespace sky
