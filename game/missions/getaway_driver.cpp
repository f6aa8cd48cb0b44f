#include "game/missions/getaway_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "game/play/game_play_script.h"
#include "game/powers/laser.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/city_layout.h"
#include "kits/vehicle/vehicle_driver.h"

namespace skyrook {
namespace {

constexpr float kStraight = 0.95f;  // cosine: a lane this close to the heading runs straight on
constexpr float kMergeAhead = 8;     // metres along the lane at which the car has merged into it
// How near the centre of the player's car comes to the target's, in the target's own frame, when
// the two touch: half of both widths (and lengths), and a little for the knock itself.
constexpr float kRamHalfWidth = 2.4f;
constexpr float kRamHalfLength = 4.6f;

sky::Vec3 flat(sky::Vec3 v) { return {v.x, 0, v.z}; }

// Distance on the ground plane from `p` to the lane's segment, and how far along it p lies.
float distanceToLane(const sky::Lane& lane, sky::Vec3 p, float& along) {
    const sky::Vec3 d = flat(lane.end - lane.start);
    const float length = glm::length(d);
    along = length > 0 ? std::clamp(glm::dot(flat(p - lane.start), d) / length, 0.0f, length) : 0;
    const sky::Vec3 at = lane.start + (length > 0 ? d / length * along : sky::Vec3{0});
    return glm::length(flat(p - at));
}

}  // namespace

void GetawayDriver::onFrame() {
    if (car.tryGet() == nullptr) return;
    if (state_ == State::Stopped || !GameConstants::isGameStarted) return;
    if (state_ == State::Fleeing && (rammed() || (laserStops && struckByTheLaser()))) return stop();
    if (state_ == State::Waiting) {
        const auto heroHandle = registry::present() ? registry::hero() : nullptr;
        const sky::SceneObject* hero = heroHandle ? &sky::componentOf(heroHandle).object() : nullptr;
        if (hero == nullptr || glm::length(flat(hero->position() - target().position())) > noticeDistance) return;
        planGetaway();
        if (way_.empty()) return stop();
        state_ = State::Fleeing;
        if (auto* body = target().get<sky::RigidBody>()) body->setKinematic(true);
    }
    drive(sky::Time::delta());
}

void GetawayDriver::planGetaway() {
    way_.clear();
    const sky::CityLayout* layout = city ? city->layout() : nullptr;
    if (layout == nullptr) return;
    const sky::RoadNetwork& roads = layout->network;
    const sky::Vec3 at = target().position();
    const sky::Vec3 heading = glm::normalize(flat(target().forward()));
    // The nearest lane that runs the way the car faces.
    int lane = -1;
    float best = 1e9f, along = 0;
    for (size_t i = 0; i < roads.lanes().size(); ++i) {
        const sky::Lane& l = roads.lanes()[i];
        if (glm::dot(flat(l.direction), heading) < kStraight) continue;
        float a = 0;
        const float d = distanceToLane(l, at, a);
        if (d < best) best = d, lane = static_cast<int>(i), along = a;
    }
    if (lane < 0) return;
    float left = getawayMetres;
    sky::Vec3 from = at;
    const auto go = [&](sky::Vec3 to) {
        to.y = at.y;
        const float length = glm::length(flat(to - from));
        if (length <= left) {
            way_.push_back(to);
        } else {
            way_.push_back(from + (to - from) * (left / length));
        }
        left -= std::min(left, length);
        from = to;
    };
    go(roads.pointOnLane(lane, along + kMergeAhead));
    while (left > 0) {
        go(roads.lanes()[static_cast<size_t>(lane)].end);
        // Straight on across the crossing, or no further.
        int next = -1;
        for (const int n : roads.nextLanes(lane))
            if (glm::dot(flat(roads.lanes()[static_cast<size_t>(n)].direction), heading) >= kStraight) next = n;
        if (next < 0 || left <= 0) break;
        lane = next;
        go(roads.lanes()[static_cast<size_t>(lane)].start);
    }
}

void GetawayDriver::drive(float seconds) {
    float step = speed * seconds;
    sky::Vec3 at = target().position();
    while (step > 0 && !way_.empty()) {
        const sky::Vec3 to = way_.front();
        const float length = glm::length(to - at);
        if (length <= step) {
            at = to;
            step -= length;
            driven_ += length;
            way_.erase(way_.begin());
            continue;
        }
        const sky::Vec3 d = (to - at) / length;
        at += d * step;
        driven_ += step;
        step = 0;
        target().setEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    }
    if (auto* body = target().get<sky::RigidBody>()) body->movePosition(at);
    else target().setPosition(at);
    if (way_.empty()) stop();  // at the end of the road it could take: it stands there
}

void GetawayDriver::stop() {
    state_ = State::Stopped;
    way_.clear();
    if (auto* body = target().get<sky::RigidBody>()) {
        body->setKinematic(false);
        body->setVelocity({0, 0, 0});
    }
}

bool GetawayDriver::struckByTheLaser() const {
    auto* play = registry::find(registry::gamePlay);
    sky::SceneObject* beam = play ? play->leser.tryGet() : nullptr;
    if (beam == nullptr || !beam->shownInTree()) return false;
    const Laser* laser = beam->get<Laser>();
    return laser != nullptr && laser->resting() == &target();
}

bool GetawayDriver::rammed() const {
    const sky::VehicleDriver* driven = sky::VehicleDriver::playerVehicle();
    if (driven == nullptr || &driven->object() == &target()) return false;
    const sky::Vec3 local = target().inverseTransformPoint(driven->object().position());
    return std::abs(local.x) < kRamHalfWidth && std::abs(local.z) < kRamHalfLength;
}

void GetawayDriver::describe(sky::Schema<GetawayDriver>& s) {
    s.field("car", &GetawayDriver::car)
        .field("city", &GetawayDriver::city)
        .field("noticeDistance", &GetawayDriver::noticeDistance)
        .field("speed", &GetawayDriver::speed)
        .field("getawayMetres", &GetawayDriver::getawayMetres)
        .field("laserStops", &GetawayDriver::laserStops);
}

}  // namespace skyrook
