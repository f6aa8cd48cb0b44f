#include "game/city/traffic_route.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/city/city_traffic.h"
#include "game/city/civilian_car.h"
#include "kits/citygen/road_network.h"
#include "kits/path/path_follower.h"

namespace skyrook {
namespace {

using sky::Lane;
using sky::Vec3;

// A traffic car's stream of choices, apart from a pedestrian's of the same seed.
constexpr std::uint64_t kRouteDice = 2;

constexpr float kStopBack = 8.5f;     // the car's centre this far before its lane's end stands at the stop line
constexpr float kCarLength = 4.6f;
constexpr float kPlanAhead = 70;      // metres of route planned ahead of the car
constexpr float kKeepBehind = 40;     // metres of route kept behind it
constexpr float kLookAhead = 80;      // metres within which the car ahead and the stop line count
constexpr float kOutOfCrossing = 4;   // metres into its new lane where a car has left the intersection
constexpr float kAcrossSeconds = 3;   // seconds a car takes to cross an intersection from its line
constexpr float kTakeAnotherWayAfter = 1.5f;  // seconds of green held up by a full lane before a car turns another way
constexpr float kHardestBraking = 9;  // metres per second squared
constexpr float kPastTheLine = 3;     // metres past the stop line where the car's front reaches the intersection
constexpr float kLeftTurnSeconds = 4;  // a car of the other way further off than this leaves a gap to turn left in
constexpr float kKeepOffStandingCars = 30;  // metres from a lane within which a level's car keeps traffic off it
constexpr float kStandingCarReach = 2.2f;  // metres to the side within which a level's car stands in the way
constexpr float kReachMargin = 1;     // seconds of green or amber to spare when over the line
constexpr float kLeftTurnGap = 35;    // metres before its lane's end within which a car of the other way is coming

enum class Turn { Straight, Right, Left };

Turn turnOf(const Lane& from, const Lane& to) {
    if (glm::dot(from.direction, to.direction) > 0.7f) return Turn::Straight;
    return glm::cross(from.direction, to.direction).y > 0.7f ? Turn::Right : Turn::Left;
}

// The highest lane number among the lanes of `lane`'s road and direction in `candidates`.
int outermost(const sky::RoadNetwork& roads, const Lane& lane, const std::vector<int>& candidates) {
    int most = lane.index;
    for (int c : candidates) {
        const Lane& o = roads.lanes()[static_cast<size_t>(c)];
        if (o.road == lane.road && glm::dot(o.direction, lane.direction) > 0.9f) most = std::max(most, o.index);
    }
    return most;
}

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void TrafficRoute::onEnable() { signIn(); }

void TrafficRoute::signIn() {
    if (CityTraffic* t = traffic.tryGet(); t != nullptr && !signedIn_) {
        t->signIn(*this);
        signedIn_ = true;
    }
}

void TrafficRoute::onDisable() {
    if (CityTraffic* t = traffic.tryGet()) t->signOut(*this);
    signedIn_ = false;
    crossingAt_ = -1;
}

void TrafficRoute::onDestroy() {
    if (CityTraffic* t = traffic.tryGet()) t->signOut(*this);
}

bool TrafficRoute::driving() const {
    const sky::PathFollower* p = path.tryGet();
    return enabled() && !legs_.empty() && p != nullptr && p->enabled();
}

void TrafficRoute::startOn(int lane, float along) {
    const sky::RoadNetwork* roads = traffic.tryGet() != nullptr ? traffic->roads() : nullptr;
    if (roads == nullptr || lane < 0 || lane >= static_cast<int>(roads->lanes().size())) return;
    if (!dice_) dice_ = sky::Random::forKeys(static_cast<std::uint64_t>(seed), kRouteDice);
    signIn();  // made in code, its traffic is set after it was enabled
    legs_.clear();
    committedLeg_ = -1;
    crossingAt_ = -1;
    standing_ = 0;
    const Lane& l = roads->lanes()[static_cast<size_t>(lane)];
    addLane(lane, true, std::clamp(along, 0.0f, std::max(0.0f, l.length() - 1)));
    speed_ = l.speed * speedFactor * 0.7f;
    path->speed = speed_;
    planAhead();
}

void TrafficRoute::startNear(Vec3 point) {
    const sky::RoadNetwork* roads = traffic.tryGet() != nullptr ? traffic->roads() : nullptr;
    if (roads == nullptr) return;
    const sky::LanePoint at = roads->nearestLane(point);
    startOn(at.lane, at.along);
}

void TrafficRoute::addLane(int lane, bool first, float along) {
    const Lane& l = traffic->roads()->lanes()[static_cast<size_t>(lane)];
    const Vec3 up{0, rideHeight, 0};
    const float length = l.length();
    std::vector<Vec3> points;
    // A run is given by its ends and points 3 m inside them, so that it stays straight and the
    // turn at the corner stays tight.
    if (first) {
        points.push_back(l.start + l.direction * along + up);
        if (along < length - 6) points.push_back(l.end - l.direction * 3.0f + up);
        points.push_back(l.end + up);
        path->setPoints(std::move(points), 0);
        legs_.push_back({lane, -along, path->length()});
        return;
    }
    points.push_back(l.start + up);
    if (length > 8) {
        points.push_back(l.start + l.direction * 3.0f + up);
        points.push_back(l.end - l.direction * 3.0f + up);
    }
    points.push_back(l.end + up);
    path->extend(points);
    legs_.push_back({lane, path->length() - length, path->length()});
}

void TrafficRoute::planAhead() {
    while (!legs_.empty() && path->remaining() < kPlanAhead) {
        const int next = chooseNext(legs_.back().lane);
        if (next < 0) break;
        addLane(next, false, 0);
    }
    path->forgetBehind(kKeepBehind);
    int current = 0;
    currentLeg(&current);
    while (current > 1 && legs_.front().end < path->distance() - kKeepBehind) {
        legs_.pop_front();
        --current;
    }
}

int TrafficRoute::chooseNext(int lane) {
    const sky::RoadNetwork& roads = *traffic->roads();
    const Lane& from = roads.lanes()[static_cast<size_t>(lane)];
    const std::vector<int>& next = roads.nextLanes(lane);
    if (from.to < 0 || next.empty()) return -1;
    const sky::Intersection& x = roads.intersections()[static_cast<size_t>(from.to)];
    const int fromMost = outermost(roads, from, x.lanesIn);
    // Lane discipline: left from the lane by the centre line, right from the kerb lane, into the
    // matching lane of the road turned into; straight on in the same lane.
    std::vector<int> allowed;
    std::vector<int> weight;
    for (int n : next) {
        const Lane& to = roads.lanes()[static_cast<size_t>(n)];
        const Turn turn = turnOf(from, to);
        const int toMost = outermost(roads, to, x.lanesOut);
        if (turn == Turn::Right && (from.index != fromMost || to.index != toMost)) continue;
        if (turn == Turn::Left && (from.index != 0 || to.index != 0)) continue;
        if (turn == Turn::Straight && to.index != std::min(from.index, toMost)) continue;
        if (roads.nextLanes(n).empty()) continue;  // a dead end
        allowed.push_back(n);
        weight.push_back(turn == Turn::Straight ? 4 : turn == Turn::Right ? 2 : 1);
    }
    if (allowed.empty()) return next.front();
    // Off the streets where the level's cars stand, where it can.
    std::vector<int> clear, clearWeight;
    for (size_t i = 0; i < allowed.size(); ++i)
        if (!traffic->nearStandingCar(allowed[i], kKeepOffStandingCars)) {
            clear.push_back(allowed[i]);
            clearWeight.push_back(weight[i]);
        }
    if (!clear.empty()) {
        allowed = std::move(clear);
        weight = std::move(clearWeight);
    }
    // Round a full lane where it can: the one it was held up for, then any with no room.
    for (const bool any : {false, true}) {
        std::vector<int> open, openWeight;
        for (size_t i = 0; i < allowed.size(); ++i)
            if (allowed[i] != avoid_ && !(any && exitFull(allowed[i]))) {
                open.push_back(allowed[i]);
                openWeight.push_back(weight[i]);
            }
        if (open.empty()) break;
        allowed = std::move(open);
        weight = std::move(openWeight);
    }
    if (const sky::SceneObject* target = pursue.tryGet()) {
        int best = allowed.front();
        float bestDistance = INFINITY;
        for (int n : allowed)
            if (const float d = flatDistance(roads.lanes()[static_cast<size_t>(n)].end, target->position()); d < bestDistance) {
                bestDistance = d;
                best = n;
            }
        return best;
    }
    if (keepToAvenues) {
        float fastest = 0;
        for (int n : allowed) fastest = std::max(fastest, roads.lanes()[static_cast<size_t>(n)].speed);
        for (size_t i = 0; i < allowed.size(); ++i)
            if (roads.lanes()[static_cast<size_t>(allowed[i])].speed < fastest) weight[i] = 0;
    }
    int total = 0;
    for (int w : weight) total += w;
    int pick = dice_->below(total);
    for (size_t i = 0; i < allowed.size(); ++i) {
        if (pick < weight[i]) return allowed[i];
        pick -= weight[i];
    }
    return allowed.back();
}

const TrafficRoute::Leg* TrafficRoute::currentLeg(int* index) const {
    const float at = path->distance();
    for (size_t i = 0; i < legs_.size(); ++i)
        if (legs_[i].end > at || i + 1 == legs_.size()) {
            if (index != nullptr) *index = static_cast<int>(i);
            return &legs_[i];
        }
    return nullptr;
}

int TrafficRoute::lane() const {
    if (legs_.empty() || !path) return -1;
    return currentLeg()->lane;
}

float TrafficRoute::along() const {
    if (legs_.empty() || !path) return 0;
    return path->distance() - currentLeg()->start;
}

int TrafficRoute::previousLane() const {
    if (legs_.empty() || !path) return -1;
    int i = 0;
    currentLeg(&i);
    return i > 0 ? legs_[static_cast<size_t>(i) - 1].lane : -1;
}

int TrafficRoute::nextLane() const {
    if (legs_.empty() || !path) return -1;
    int i = 0;
    currentLeg(&i);
    return static_cast<size_t>(i) + 1 < legs_.size() ? legs_[static_cast<size_t>(i) + 1].lane : -1;
}

float TrafficRoute::toLaneEnd() const {
    if (legs_.empty() || !path) return 0;
    return currentLeg()->end - path->distance();
}

float TrafficRoute::idm(float desired, float gap, float ahead) const {
    const float free = 1 - std::pow(speed_ / desired, 4.0f);
    if (!std::isfinite(gap)) return acceleration * free;
    const float closing = speed_ - ahead;
    const float wanted = jamGap + std::max(0.0f, speed_ * timeGap + speed_ * closing / (2 * std::sqrt(acceleration * braking)));
    const float ratio = wanted / std::max(gap, 0.1f);
    return std::max(-kHardestBraking, acceleration * (free - ratio * ratio));
}

bool TrafficRoute::leader(float& gap, float& speed) const {
    int index = 0;
    const Leg* leg = currentLeg(&index);
    const int myLane = leg->lane;
    const float myAlong = path->distance() - leg->start;
    const int nextLane = static_cast<size_t>(index) + 1 < legs_.size() ? legs_[static_cast<size_t>(index) + 1].lane : -1;
    const float toNext = static_cast<size_t>(index) + 1 < legs_.size() ? legs_[static_cast<size_t>(index) + 1].start - path->distance() : INFINITY;
    bool found = false;
    for (const TrafficRoute* other : traffic->cars()) {
        if (other == this || !other->driving()) continue;
        const int theirLane = other->lane();
        float g = INFINITY;
        if (theirLane == myLane) {
            if (other->along() > myAlong) g = other->along() - myAlong - kCarLength;
        } else if (theirLane == nextLane) {
            g = toNext + other->along() - kCarLength;
        } else if (other->previousLane() == myLane && other->along() < kOutOfCrossing) {
            // Just ahead, turning off another way: still in front until it has left the crossing.
            g = (leg->end - path->distance()) + std::max(0.0f, other->along() + 6) - kCarLength;
        }
        if (g < kLookAhead && g < gap) {
            gap = g;
            speed = other->speed();
            found = true;
        }
    }
    // The level's cars, wherever they stand in its way (on its lane or turning into the next).
    const sky::Quat back = glm::inverse(object().rotation());
    for (const auto& standing : traffic->standingCars()) {
        const sky::SceneObject* car = standing.tryGet();
        if (car == nullptr || !car->shownInTree()) continue;
        const Vec3 rel = back * (car->position() - object().position());
        if (rel.z <= 0 || rel.z > kLookAhead || std::abs(rel.x) > kStandingCarReach) continue;
        if (const float g = rel.z - kCarLength; g < gap) {
            gap = g;
            speed = 0;
            found = true;
        }
    }
    return found;
}

bool TrafficRoute::exitFull(int exitLane) const {
    // Room to stop clear of the intersection in the lane turned into, behind whatever is in it
    // now or will be by the time this car is across.
    for (const TrafficRoute* other : traffic->cars())
        if (other != this && other->driving() && other->lane() == exitLane &&
            other->along() + other->speed() * kAcrossSeconds < kOutOfCrossing + kCarLength + jamGap + 1)
            return true;
    return false;
}

void TrafficRoute::takeAnotherWay() {
    int index = 0;
    const Leg& leg = *currentLeg(&index);
    const int lane = leg.lane;
    const float along = path->distance() - leg.start;
    const float stood = standing_;
    avoid_ = static_cast<size_t>(index) + 1 < legs_.size() ? legs_[static_cast<size_t>(index) + 1].lane : -1;
    startOn(lane, along);
    avoid_ = -1;
    speed_ = 0;
    path->speed = 0;
    standing_ = stood;
}

bool TrafficRoute::mayGo(const Leg& leg, int legIndex, float toStop) const {
    if (pursue) return true;  // lights and siren: the others make way
    const sky::RoadNetwork& roads = *traffic->roads();
    const Lane& l = roads.lanes()[static_cast<size_t>(leg.lane)];
    if (traffic->lightFor(l.to, l.direction) == SignalLight::Red) return false;
    // Over the line before the red, or stop (a hard stop if need be, which it almost always can).
    const float reach = (-speed_ + std::sqrt(speed_ * speed_ + 2 * acceleration * toStop)) / acceleration;
    const bool canStop = speed_ * speed_ / (2 * kHardestBraking) < toStop;
    const int heading = headingNumber(l.direction);
    const int exitLane = static_cast<size_t>(legIndex) + 1 < legs_.size() ? legs_[static_cast<size_t>(legIndex) + 1].lane : -1;
    const bool turningLeft = exitLane >= 0 && turnOf(l, roads.lanes()[static_cast<size_t>(exitLane)]) == Turn::Left;
    // A left turn that waited at its line through the green for a gap in the cars of the other way
    // goes on the amber, as they stop for it; the all-red after it lets it clear the intersection.
    const bool leftOnAmber = turningLeft && toStop < 1 && speed_ < 1 && traffic->lightFor(l.to, l.direction) == SignalLight::Amber;
    if (canStop && !leftOnAmber && traffic->goSecondsLeft(l.to, l.direction) < reach + kReachMargin) return false;
    if (exitLane >= 0 && exitFull(exitLane)) return false;
    for (const TrafficRoute* other : traffic->cars()) {
        if (other == this || !other->driving()) continue;
        const int theirLane = other->lane();
        if (theirLane < 0) continue;
        const Lane& theirs = roads.lanes()[static_cast<size_t>(theirLane)];
        const bool inside = other->crossing() == l.to;
        const bool before = theirs.to == l.to;  // on a lane into this intersection (or past its line)
        if (!inside && !before) continue;
        const int theirHeading = inside ? other->crossingHeading() : headingNumber(theirs.direction);
        if (theirHeading % 2 != heading % 2) {
            if (inside) return false;  // the crossing road's car is still in the way
            continue;
        }
        if (theirHeading == heading) continue;  // the same way: the car ahead, kept to by its gap
        // The other way: what it does here.
        const int theirFrom = before ? theirLane : other->previousLane();
        const int theirExit = before ? other->nextLane() : theirLane;
        const bool theyTurnLeft = theirFrom >= 0 && theirExit >= 0 &&
                                  turnOf(roads.lanes()[static_cast<size_t>(theirFrom)], roads.lanes()[static_cast<size_t>(theirExit)]) == Turn::Left;
        if (inside) {
            // Their paths cross in the intersection, or end in the same lane.
            const bool turningRight = exitLane >= 0 && turnOf(l, roads.lanes()[static_cast<size_t>(exitLane)]) == Turn::Right;
            if (turningLeft != theyTurnLeft && (!turningRight || theirExit == exitLane)) return false;
            continue;
        }
        // A left turn waits for a gap in the cars of the other way that will be over their line
        // before the red; on the amber, only for one that can no longer stop before its line.
        if (!turningLeft || theyTurnLeft) continue;
        const float toEnd = other->toLaneEnd();
        if (toEnd >= kLeftTurnGap) continue;
        const float goLeft = traffic->goSecondsLeft(l.to, l.direction);
        const bool coming = leftOnAmber ? other->speed() > 1 && other->speed() * other->speed() / (2 * kHardestBraking) >= toEnd - kStopBack - 0.5f
                            : other->speed() > 1 ? toEnd / other->speed() < std::min(goLeft, kLeftTurnSeconds)
                                                 : toEnd < kStopBack + 3 && goLeft > 2;
        if (coming) return false;
    }
    return true;
}

void TrafficRoute::trackCrossing() {
    crossingAt_ = -1;
    if (legs_.empty()) return;
    const sky::RoadNetwork& roads = *traffic->roads();
    int index = 0;
    const Leg* leg = currentLeg(&index);
    const Lane& l = roads.lanes()[static_cast<size_t>(leg->lane)];
    if (committedLeg_ == leg->lane && path->distance() > leg->end - kStopBack) {
        crossingAt_ = l.to;
        crossingHeading_ = headingNumber(l.direction);
    } else if (index > 0 && path->distance() - leg->start < kOutOfCrossing) {
        crossingAt_ = l.from;
        crossingHeading_ = headingNumber(roads.lanes()[static_cast<size_t>(legs_[static_cast<size_t>(index) - 1].lane)].direction);
    }
}

void TrafficRoute::onFrame() {
    if (!traffic || !path || legs_.empty() || traffic->roads() == nullptr || !path->enabled()) return;
    const float dt = sky::Time::delta();
    planAhead();
    if (path->paused()) {  // stopped for someone in its way: it starts again from rest
        speed_ = 0;
        path->speed = 0;
        if (stepsClear_ >= 2)
            if (CivilianCar* stops = civilian.tryGet()) stops->ResumeTheCivilianCar();
        standing_ += dt;
        trackCrossing();
        return;
    }
    int index = 0;
    const Leg& leg = *currentLeg(&index);
    const Lane& l = traffic->roads()->lanes()[static_cast<size_t>(leg.lane)];
    const float desired = std::max(1.0f, l.speed * (pursue ? pursuitFactor : speedFactor));
    float gap = INFINITY, ahead = 0;
    leader(gap, ahead);
    float acc = idm(desired, gap, ahead);
    if (committedLeg_ != leg.lane && static_cast<size_t>(index) + 1 < legs_.size()) {
        const float toStop = leg.end - kStopBack - path->distance();
        if (toStop < -kPastTheLine) {
            committedLeg_ = leg.lane;  // in the intersection already: on out of it
        } else if (toStop < kLookAhead) {
            if (mayGo(leg, index, std::max(toStop, 0.0f))) {
                if (toStop <= 0) committedLeg_ = leg.lane;  // let over the line
                heldForExit_ = 0;
            } else {
                acc = std::min(acc, idm(desired, std::max(toStop, 0.0f) + jamGap - 0.5f, 0));  // holds at the line
                // Held at its line by a full lane ahead while its road has green: another way out.
                const int exitLane = legs_[static_cast<size_t>(index) + 1].lane;
                const bool held = toStop < 1 && speed_ < 0.5f && traffic->lightFor(l.to, l.direction) == SignalLight::Green && exitFull(exitLane);
                heldForExit_ = held ? heldForExit_ + dt : 0;
                if (heldForExit_ > kTakeAnotherWayAfter) {
                    heldForExit_ = 0;
                    takeAnotherWay();
                    return;
                }
            }
        }
    }
    speed_ = std::clamp(speed_ + acc * dt, 0.0f, desired * 1.05f);
    path->speed = speed_;
    standing_ = speed_ < 0.3f ? standing_ + dt : 0;
    trackCrossing();
}

void TrafficRoute::onPhysicsStep() { ++stepsClear_; }

void TrafficRoute::onTriggerStay(sky::Collider& other) {
    const sky::SceneObject& o = other.object();
    if (o.compareTag("cardetector") || o.compareTag("Enemy") || o.compareTag("civiliancar")) stepsClear_ = 0;
}

void TrafficRoute::describe(sky::Schema<TrafficRoute>& s) {
    s.field("path", &TrafficRoute::path)
        .field("traffic", &TrafficRoute::traffic)
        .field("civilian", &TrafficRoute::civilian)
        .field("speedFactor", &TrafficRoute::speedFactor)
        .field("acceleration", &TrafficRoute::acceleration)
        .field("braking", &TrafficRoute::braking)
        .field("timeGap", &TrafficRoute::timeGap)
        .field("jamGap", &TrafficRoute::jamGap)
        .field("rideHeight", &TrafficRoute::rideHeight)
        .field("seed", &TrafficRoute::seed)
        .field("keepToAvenues", &TrafficRoute::keepToAvenues)
        .field("pursue", &TrafficRoute::pursue)
        .field("pursuitFactor", &TrafficRoute::pursuitFactor);
}

}  // namespace skyrook
