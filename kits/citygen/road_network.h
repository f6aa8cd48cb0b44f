#pragma once
// The city's roads as data: lanes with a direction and a speed, joined at intersections, and the
// sidewalks as a graph of walkable polylines. Traffic paths, pedestrian routes and patrols are
// made from it. Built once with the city; read-only afterwards, so references into it stay valid.
//
// Lanes end at the edge of the intersection they run into; `nextLanes` lists the lanes a vehicle
// may take from there (straight on and both turns, never back the way it came). Lanes keep to the
// right of their road. Sidewalk polylines run along the middle of each block's sidewalk, all
// around it, and across the roads at every intersection (the crossings).
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "kits/citygen/city_description.h"

namespace sky {

struct Intersection {
    Vec3 position{0, 0, 0};
    GroundRect area;            // the paved square where the roads cross
    std::vector<int> lanesIn;   // lanes that end here
    std::vector<int> lanesOut;  // lanes that start here
};

struct Lane {
    int from = -1;  // intersection it leaves
    int to = -1;    // intersection it runs into
    Vec3 start{0, 0, 0};
    Vec3 end{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit, from start to end
    float speed = 10;         // metres per second
    float width = 3.5f;
    int road = -1;            // the road segment it belongs to
    int index = 0;            // 0: the lane next to the centre line
    float length() const { return glm::distance(start, end); }
};

/// A place on a lane, as found by a query.
struct LanePoint {
    int lane = -1;            // -1: the network has no lanes
    Vec3 point{0, 0, 0};
    float along = 0;          // metres from the lane's start
    float distance = 0;       // metres from the queried position
};

class RoadNetwork {
public:
    const std::vector<Intersection>& intersections() const { return intersections_; }
    const std::vector<Lane>& lanes() const { return lanes_; }
    /// Lanes to go on with at the end of `lane` (empty for an unknown lane).
    const std::vector<int>& nextLanes(int lane) const;
    /// The lane nearest to `position` (on the ground plane) and the point on it.
    LanePoint nearestLane(Vec3 position) const;
    /// The point `metres` along `lane`, clamped to its ends.
    Vec3 pointOnLane(int lane, float metres) const;

    /// Every sidewalk piece as a polyline: the rings around the blocks (closed: last point equals
    /// the first) and the crossings (two points).
    const std::vector<std::vector<Vec3>>& sidewalks() const { return sidewalks_; }
    /// The point on the sidewalks nearest to `position`.
    Vec3 nearestSidewalkPoint(Vec3 position) const;
    /// The shortest walk along sidewalks and crossings from the sidewalk point nearest `from` to
    /// the one nearest `to`, as a polyline from the one to the other.
    std::vector<Vec3> sidewalkRoute(Vec3 from, Vec3 to) const;

    /// The sidewalks as a graph: its points, and for each point the points one walk away, with
    /// whether that walk is a crossing (across a road) or along a block's sidewalk.
    struct WalkStep {
        int to;
        bool crossing;
    };
    const std::vector<Vec3>& walkPoints() const { return walkPoints_; }
    /// Steps from walk point `point` (empty for an unknown point).
    std::vector<WalkStep> walkSteps(int point) const;

    // Building, by the city layout.
    int addIntersection(Vec3 position, GroundRect area);
    int addLane(Lane lane);
    /// Joins every lane to the lanes leaving the intersection it runs into.
    void connectLanes();
    int addWalkPoint(Vec3 position);
    void addWalk(std::vector<int> points, bool closed);

private:
    struct Edge {
        int a, b;
        bool crossing;  // an open walk of two points: across a road
    };
    // Nearest point to `p` on a walk edge: edge index, point, and its distance.
    void nearestEdge(Vec3 p, int& edge, Vec3& point) const;

    std::vector<Intersection> intersections_;
    std::vector<Lane> lanes_;
    std::vector<std::vector<int>> next_;
    std::vector<Vec3> walkPoints_;
    std::vector<Edge> walkEdges_;
    std::vector<std::vector<int>> walkAdjacent_;  // per point: indices into walkEdges_
    std::vector<std::vector<Vec3>> sidewalks_;
};

}  // namespace sky
