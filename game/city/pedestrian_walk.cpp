/*
 * Walks a pedestrian over the road network's walk points by moving a goal object each frame; the
 * pedestrian itself is placed directly only in startOn. The current stretch runs from from_ to
 * to_, and its flags tell whether it is a crossing and whether it has been entered. onFrame deals
 * in order with a fresh scare, idling, waiting at a kerb and arrival, and on arrival chooseNext
 * picks the next stretch. Running is read from the AI's patrol speed, which CivilianPeople sets.
 */
#include "game/city/pedestrian_walk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/city/city_traffic.h"
#include "game/city/civilian_people.h"
#include "kits/character/ai_controller.h"
#include "kits/citygen/road_network.h"

namespace skyrook {
namespace {

using sky::Vec3;

// A pedestrian's stream of choices, apart from a traffic car's of the same seed.
constexpr std::uint64_t kWalkDice = 1;

constexpr float kReached = 1.2f;  // metres from the goal that count as there

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// The small margin allows for float rounding; the calm speed of 0.55 is far below it, and a
// missing AI counts as not running.
bool PedestrianWalk::running() const {
    const sky::AIController* brain = ai.tryGet();
    return brain != nullptr && brain->patrolSpeed >= CivilianPeople::runningSpeed - 1e-4f;
}

// Made at first use, so a seed set before then counts; the same seed gives the same stream of
// choices.
sky::Random& PedestrianWalk::dice() {
    if (!dice_) dice_ = sky::Random::forKeys(static_cast<std::uint64_t>(seed), kWalkDice);
    return *dice_;
}

// Shifts the end point sideways by keepRight, square to the direction of travel: heading +z with
// keepRight 1, the goal lies 1 towards +x, and on the way back 1 towards -x. Points closer than a
// millimetre have no usable direction, so the end point is returned unshifted.
Vec3 PedestrianWalk::pointFor(int from, int to) const {
    const auto& points = traffic->roads()->walkPoints();
    const Vec3 a = points[static_cast<size_t>(from)], b = points[static_cast<size_t>(to)];
    Vec3 d = b - a;
    d.y = 0;
    const float len = glm::length(d);
    if (len < 1e-3f) return b;
    d /= len;
    return b + Vec3{d.z, 0, -d.x} * keepRight;
}

void PedestrianWalk::startOn(int from, int to, float t) {
    const sky::RoadNetwork* roads = traffic.tryGet() != nullptr ? traffic->roads() : nullptr;
    if (roads == nullptr || from < 0 || to < 0) return;
    from_ = from;
    to_ = to;
    stepIsCrossing_ = false;
    for (const auto& step : roads->walkSteps(from))
        if (step.to == to) stepIsCrossing_ = step.crossing;
    // Counts as entered even on a crossing, so that a pedestrian placed halfway over a road does
    // not go back to the kerb to wait.
    started_ = true;
    waiting_ = false;
    idle_ = 0;
    object().setPosition(placeOn(from, to, t));
    if (goal) goal->setPosition(pointFor(from, to));
}

Vec3 PedestrianWalk::placeOn(int from, int to, float t) const {
    // On its side of the walk from `from` to `to`: the kerb point it leaves is on that side too.
    const auto& points = traffic->roads()->walkPoints();
    const Vec3 b = pointFor(from, to);
    // Taking the whole stretch off the shifted end gives an equally shifted start. From (0, 0, 0)
    // to (0, 0, 10) with keepRight 1, b is (1, 0, 10) and a is (1, 0, 0), so t = 0.5 gives (1, 0,
    // 5).
    const Vec3 a = b - (points[static_cast<size_t>(to)] - points[static_cast<size_t>(from)]);
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

bool PedestrianWalk::crossingOpen(int from, int to) const {
    const auto& points = traffic->roads()->walkPoints();
    const Vec3 a = points[static_cast<size_t>(from)], b = points[static_cast<size_t>(to)];
    const Vec3 across = b - a;
    const Vec3 road{-across.z, 0, across.x};  // the road runs square to the crossing
    // The middle of the crossing picks the intersection whose lights apply.
    return traffic->mayCross(traffic->nearestIntersection((a + b) * 0.5f), road);
}

void PedestrianWalk::chooseNext() {
    const sky::RoadNetwork& roads = *traffic->roads();
    const std::vector<sky::RoadNetwork::WalkStep> steps = roads.walkSteps(to_);
    if (steps.empty()) return;
    const int here = to_;
    const sky::RoadNetwork::WalkStep* pick = nullptr;
    // Fleeing takes the neighbour farthest from the danger, even the point it came from. Starting
    // best at -1 lets the first step win at any distance, so pick is set.
    if (const sky::SceneObject* threat = danger.tryGet(); threat != nullptr && running()) {
        float best = -1;
        for (const auto& step : steps) {
            const float d = flatDistance(roads.walkPoints()[static_cast<size_t>(step.to)], threat->position());
            if (d > best) {
                best = d;
                pick = &step;
            }
        }
    } else {
        std::vector<const sky::RoadNetwork::WalkStep*> along, across;
        for (const auto& step : steps) {
            if (step.to == from_ && steps.size() > 1) continue;  // no turning back at a corner
            (step.crossing ? across : along).push_back(&step);
        }
        // The dice are rolled only when there is a real choice; with one kind of step left, that
        // kind is taken.
        const bool cross = !across.empty() && (along.empty() || dice().chance(crossChance));
        const auto& pool = cross ? across : along;
        // Both lists are empty only when several steps all lead back to from_; the first then
        // serves. A single step back was kept above, so a dead end turns the walker round.
        if (pool.empty()) pick = &steps.front();
        else pick = pool[dice().below(pool.size())];
        if (dice().chance(idleChance)) idle_ = idleSeconds * dice().range(0.5f, 1.5f);
    }
    // pick points into the local steps, so it is read before the function returns.
    from_ = here;
    to_ = pick->to;
    stepIsCrossing_ = pick->crossing;
    started_ = !stepIsCrossing_;
    waiting_ = false;
}

void PedestrianWalk::onFrame() {
    if (!traffic || !goal || !ai || traffic->roads() == nullptr || from_ < 0) return;
    const bool run = running();
    // Only the frame in which the run begins turns it round; later changes of direction wait for
    // the next walk point.
    if (run && !wasRunning_) {
        idle_ = 0;
        // Scared: away from the danger, turning round if it walked towards it.
        if (const sky::SceneObject* threat = danger.tryGet()) {
            const auto& points = traffic->roads()->walkPoints();
            if (flatDistance(points[static_cast<size_t>(to_)], threat->position()) <
                flatDistance(points[static_cast<size_t>(from_)], threat->position())) {
                std::swap(from_, to_);
                // It heads back along the stretch it is on, or to the kerb it stands at, so there
                // is no light to wait for.
                started_ = true;
            }
        }
    }
    wasRunning_ = run;
    const Vec3 here = object().position();
    if (idle_ > 0) {
        idle_ -= sky::Time::delta();
        // A goal at its own feet keeps it standing until the pause runs out.
        goal->setPosition(here);
        return;
    }
    if (stepIsCrossing_ && !started_) {
        // At the kerb: across only when the lights let people cross (running, at once).
        waiting_ = !run && !crossingOpen(from_, to_);
        if (waiting_) {
            const auto& points = traffic->roads()->walkPoints();
            // The kerb end of the stretch, shifted to its side, as placeOn gives for t = 0.
            goal->setPosition(pointFor(from_, to_) - (points[static_cast<size_t>(to_)] - points[static_cast<size_t>(from_)]));
            return;
        }
        // From here the lights are no longer asked, so a change to red does not stop it in the
        // middle of the road.
        started_ = true;
    }
    const Vec3 target = pointFor(from_, to_);
    if (flatDistance(here, target) < kReached) {
        chooseNext();
        // The goal moves on at once; if a pause or a closed crossing comes next, the following
        // frame sets it back.
        goal->setPosition(pointFor(from_, to_));
        return;
    }
    goal->setPosition(target);
}

void PedestrianWalk::describe(sky::Schema<PedestrianWalk>& s) {
    s.field("traffic", &PedestrianWalk::traffic)
        .field("ai", &PedestrianWalk::ai)
        .field("goal", &PedestrianWalk::goal)
        .field("danger", &PedestrianWalk::danger)
        .field("keepRight", &PedestrianWalk::keepRight)
        .field("idleChance", &PedestrianWalk::idleChance)
        .field("idleSeconds", &PedestrianWalk::idleSeconds)
        .field("crossChance", &PedestrianWalk::crossChance)
        .field("seed", &PedestrianWalk::seed);
}

}  // namespace skyrook
