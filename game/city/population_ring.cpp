/*
 * Works as a recycler that runs once a frame: it keeps a list of the lanes and sidewalks near the
 * hero, walks round each pool with a cursor, and moves what may be taken to a better place.
 * mayTake decides whether an object can go, placeCar or placePerson draws random places and keeps
 * the best, and startOn then does the move. Candidates come from the gathered lists, which may be
 * up to 25 m out of date, so every drawn place is measured again from where the hero is now.
 */
#include "game/city/population_ring.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "game/city/city_traffic.h"
#include "game/city/civilian_attack.h"
#include "game/city/out_of_sight.h"
#include "game/city/pedestrian_walk.h"
#include "game/city/traffic_route.h"
#include "kits/character/ai_controller.h"
#include "kits/citygen/road_network.h"
#include "kits/path/path_follower.h"

namespace skyrook {
namespace {

using sky::Vec3;

constexpr float kRegatherAfter = 25;  // metres the hero moves before the places near him are gathered again
constexpr int kTries = 8;
constexpr float kKeepOffStandingCars = 30;  // metres: no car is put on a lane near the level's own cars             // places tried for one object in one frame

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Nearest point to p on the segment a-b, on the ground plane.
float segmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    // The projection of p is clamped to the ends of the segment. For a (0, 0), b (10, 0) and p
    // (13, 4), t is 130 / 100, cut to 1, and the distance from b is 5. A segment of no length
    // takes t = 0, which gives the distance to a and avoids dividing by zero.
    const sky::Vec2 ab{b.x - a.x, b.z - a.z}, ap{p.x - a.x, p.z - a.z};
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

}  // namespace

// Judged a metre up, where a car's body and a person's chest are, not at the ground.
bool PopulationRing::unseen(Vec3 point) const { return !playerCanSee(hero.tryGet(), heroSight, point + Vec3{0, 1, 0}); }

void PopulationRing::gather(Vec3 at) {
    const sky::RoadNetwork& roads = *traffic->roads();
    gatheredAt_ = at;
    lanes_.clear();
    walkPoints_.clear();
    // Measured to the whole lane, not its ends, so a long lane that only passes by the hero counts
    // too.
    for (size_t i = 0; i < roads.lanes().size(); ++i)
        if (segmentDistance(at, roads.lanes()[i].start, roads.lanes()[i].end) < radius) lanes_.push_back(static_cast<int>(i));
    const auto& points = roads.walkPoints();
    for (size_t i = 0; i < points.size(); ++i)
        for (const auto& step : roads.walkSteps(static_cast<int>(i)))
            if (!step.crossing && segmentDistance(at, points[i], points[static_cast<size_t>(step.to)]) < radius) {
                // One sidewalk within reach is enough, even if the point itself lies outside the
                // radius. The break keeps a point with several such sidewalks from being listed
                // twice, which would make it likelier to be drawn.
                walkPoints_.push_back(static_cast<int>(i));
                break;
            }
}

void PopulationRing::onFrame() {
    const sky::SceneObject* who = hero.tryGet();
    if (who == nullptr || !traffic || traffic->roads() == nullptr) return;
    const Vec3 at = who->position();
    // Where he is heading: new places are taken as far that way as can be, so that they stay
    // round him the longest.
    if (const Vec3 moved{at.x - last_.x, 0, at.z - last_.z}; glm::length(moved) > 1e-3f && glm::length(moved) < kRegatherAfter)
        heading_ = glm::normalize(moved);
    // Updated only after the heading is taken from it. A jump of 25 m or more in one frame leaves
    // the heading as it was, since it says nothing about where he walks.
    last_ = at;
    // gatheredAt_ starts a billion metres out, so the first frame near the city gathers without a
    // special case.
    if (flatDistance(at, gatheredAt_) > kRegatherAfter) gather(at);
    if (lanes_.empty() && walkPoints_.empty()) return;  // nowhere near the streets

    // Each pool has its own share of the frame, so that cars never crowd out people.
    int movedCars = 0, movedPeople = 0;
    // The cursor carries over between frames, so the whole pool gets its turn at a bounded cost:
    // with 12 checks a frame, 30 cars are gone through in three frames, unless the move limit cuts
    // a frame short.
    for (int k = 0; k < checksPerFrame && !cars.empty() && movedCars < movesPerFrame; ++k) {
        nextCar_ = (nextCar_ + 1) % cars.size();
        TrafficRoute* car = cars[nextCar_].tryGet();
        // Placing comes last because it is the costly part. Only a successful move counts towards
        // movesPerFrame; a car that finds no place stays where it is and is looked at again on a
        // later round.
        if (car != nullptr && mayTake(*car, at) && placeCar(*car, at)) ++movedCars;
    }
    for (int k = 0; k < checksPerFrame && !pedestrians.empty() && movedPeople < movesPerFrame; ++k) {
        nextPerson_ = (nextPerson_ + 1) % pedestrians.size();
        PedestrianWalk* person = pedestrians[nextPerson_].tryGet();
        if (person != nullptr && mayTake(*person, at) && placePerson(*person, at)) ++movedPeople;
    }
    moves_ += movedCars + movedPeople;
}

bool PopulationRing::mayTake(const TrafficRoute& car, Vec3 at) const {
    if (!car.driving() || car.pursue || car.path->paused()) return false;
    const Vec3 p = car.object().position();
    // recycleRadius (165) has to stay above radius (150): the 15 m between them keep something
    // just put at the outer edge from being taken back at once.
    return flatDistance(p, at) > recycleRadius && unseen(p);
}

bool PopulationRing::mayTake(const PedestrianWalk& person, Vec3 at) const {
    const sky::AIController* brain = person.ai.tryGet();
    if (brain == nullptr || !person.enabled() || person.running()) return false;
    if (brain->state() != sky::AIState::Patrol && brain->state() != sky::AIState::Stand) return false;
    // A pedestrian without a CivilianAttack passes this test; the component is optional.
    if (const auto* fighter = person.object().get<CivilianAttack>(); fighter != nullptr && fighter->isAlerted) return false;
    const Vec3 p = person.object().position();
    return flatDistance(p, at) > recycleRadius && unseen(p);
}

// Tries up to kTries random places and keeps the valid one farthest ahead of the hero. The car is
// touched only at the end, so a false result leaves it unchanged.
bool PopulationRing::placeCar(TrafficRoute& car, Vec3 at) {
    if (lanes_.empty()) return false;
    const sky::RoadNetwork& roads = *traffic->roads();
    int bestLane = -1;
    float bestAlong = 0, bestScore = -INFINITY;
    for (int t = 0; t < kTries; ++t) {
        const int lane = lanes_[dice_.below(lanes_.size())];
        const sky::Lane& l = roads.lanes()[static_cast<size_t>(lane)];
        // The minimum length keeps the draw below in order: a lane of 24 m gives 5 to 9 m, while
        // one under 20 m would turn the range round.
        if (l.length() < 24 || traffic->nearStandingCar(lane, kKeepOffStandingCars)) continue;
        const float along = dice_.range(5, l.length() - 15);  // clear of the stop line and the crossing
        const Vec3 p = roads.pointOnLane(lane, along);
        const float d = flatDistance(p, at);
        // Places that cannot beat the best so far are dropped before the sight test and the pool
        // scan. Until the hero has moved, the heading is zero and every score is 0, so the first
        // valid place wins.
        if (d < nearest || d > radius || ahead(p, at) <= bestScore || !unseen(p)) continue;
        bool free = true;
        // The car itself is left out: taken from 166 m and put at 150 m, it could otherwise be
        // blocked by its own old position.
        for (const auto& other : cars)
            if (const TrafficRoute* o = other.tryGet(); o != nullptr && o != &car && flatDistance(o->object().position(), p) < carSpacing) {
                free = false;
                break;
            }
        if (!free) continue;
        bestLane = lane;
        bestAlong = along;
        bestScore = ahead(p, at);
    }
    if (bestLane < 0) return false;
    car.startOn(bestLane, bestAlong);
    return true;
}

bool PopulationRing::placePerson(PedestrianWalk& person, Vec3 at) {
    if (walkPoints_.empty()) return false;
    const sky::RoadNetwork& roads = *traffic->roads();
    int bestFrom = -1, bestTo = -1;
    float bestF = 0, bestScore = -INFINITY;
    for (int t = 0; t < kTries; ++t) {
        const int from = walkPoints_[dice_.below(walkPoints_.size())];
        std::vector<sky::RoadNetwork::WalkStep> steps = roads.walkSteps(from);
        // Crossings are removed from this copy of the steps, so nobody is put down in the middle
        // of a road.
        steps.erase(std::remove_if(steps.begin(), steps.end(), [](const auto& s) { return s.crossing; }), steps.end());
        if (steps.empty()) continue;
        const int to = steps[dice_.below(steps.size())].to;
        const float f = dice_.unit();
        // placeOn gives the position without moving the person, so a place can be judged first;
        // startOn later gets the same three values.
        const Vec3 p = person.placeOn(from, to, f);
        const float d = flatDistance(p, at);
        if (d < nearest || d > radius || ahead(p, at) <= bestScore || !unseen(p)) continue;
        bool free = true;
        for (const auto& other : pedestrians)
            if (const PedestrianWalk* o = other.tryGet(); o != nullptr && o != &person && flatDistance(o->object().position(), p) < personSpacing) {
                free = false;
                break;
            }
        if (!free) continue;
        bestFrom = from;
        bestTo = to;
        bestF = f;
        bestScore = ahead(p, at);
    }
    if (bestFrom < 0) return false;
    person.startOn(bestFrom, bestTo, bestF);
    return true;
}

// The dot product with the unit heading, negative behind him. With heading (0.6, 0.8), a point 50
// m along x and 10 m along z scores 30 + 8 = 38.
float PopulationRing::ahead(Vec3 point, Vec3 at) const { return (point.x - at.x) * heading_.x + (point.z - at.z) * heading_.z; }

void PopulationRing::describe(sky::Schema<PopulationRing>& s) {
    s.field("traffic", &PopulationRing::traffic)
        .field("hero", &PopulationRing::hero)
        .field("pedestrians", &PopulationRing::pedestrians)
        .field("cars", &PopulationRing::cars)
        .field("radius", &PopulationRing::radius)
        .field("nearest", &PopulationRing::nearest)
        .field("recycleRadius", &PopulationRing::recycleRadius)
        .field("heroSight", &PopulationRing::heroSight)
        .field("carSpacing", &PopulationRing::carSpacing)
        .field("personSpacing", &PopulationRing::personSpacing)
        .field("checksPerFrame", &PopulationRing::checksPerFrame)
        .field("movesPerFrame", &PopulationRing::movesPerFrame);
}

}  // namespace skyrook
