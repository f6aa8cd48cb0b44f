#include "app/auto_flight.h"

#include <algorithm>
#include <cmath>

#include "app/world_survey.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/rigid_body.h"
#include "game/state/registry.h"
#include "kits/character/hero_controller.h"

namespace skyrook {
namespace {

constexpr float kClearance = 5;        // metres of air kept over the highest roof of the way
constexpr float kWayHalfWidth = 2;     // the band sounded to each side of the way, metres
constexpr float kOverSpot = 1.5f;      // metres from the spot (on the ground plane) that count as over it
constexpr float kPastTurn = 4;         // metres from a turn of the way at which the next leg begins
constexpr float kFastBeyond = 4;       // metres: the fast button is held while the next turn is farther
constexpr float kLookAhead = 40;       // metres of the way ahead whose roofs the hero must be over to go on
constexpr float kClimbMargin = 1.5f;   // metres below the height needed at which the hero still goes on
constexpr double kHeadwaySeconds = 3;  // a crossing that gains less than a metre in this long is stuck
constexpr double kToggleSeconds = 0.5; // a tap on the flight toggle is given this long to take
// What the hero's controls make of him in flight, for judging ways: metres per second up or down
// with a flight button held, and along a way with the fast button held.
constexpr float kClimbSpeed = 2.7f;
constexpr float kFastSpeed = 14;
// Ways bent round to either side: the turn lies this many metres off the straight way's middle.
constexpr float kBends[] = {-120, -60, 60, 120};

// A button of the registry's flight panel: "UpButton", "DownButton" or "FastButton".
sky::SceneObject* flightButton(const char* name) {
    sky::SceneObject* panel = registry::find(registry::flyingControls);
    return panel ? panel->find(name) : nullptr;
}

float planarDistance(sky::Vec3 a, sky::Vec3 b) { return glm::length(sky::Vec2{b.x - a.x, b.z - a.z}); }

}  // namespace

void AutoFlight::findWay(sky::Vec3 from) {
    const sky::Vec3 to = spot_;
    std::vector<std::vector<sky::Vec3>> ways = {{to}, {{to.x, to.y, from.z}, to}, {{from.x, to.y, to.z}, to}};
    const sky::Vec3 middle = (from + to) * 0.5f;
    const sky::Vec3 straight{to.x - from.x, 0, to.z - from.z};
    if (glm::length(straight) > 1e-3f) {
        const sky::Vec3 side = glm::normalize(sky::Vec3{straight.z, 0, -straight.x});
        for (const float bend : kBends) ways.push_back({middle + side * bend, to});
    }
    float bestSeconds = 1e30f;
    for (const auto& way : ways) {
        float top = from.y, length = 0;
        sky::Vec3 at = from;
        for (const sky::Vec3 end : way) {
            top = std::max(top, survey::highestAlong(at, end, kWayHalfWidth));
            length += planarDistance(at, end);
            at = end;
        }
        const float height = std::max(top + kClearance, from.y);
        const float seconds = (height - from.y) / kClimbSpeed + length / kFastSpeed;
        if (seconds < bestSeconds) bestSeconds = seconds, way_ = way, cruise_ = height;
    }
}

void AutoFlight::start(sky::Vec3 spot) {
    spot_ = spot;
    way_ = {spot};
    phase_ = Phase::TakingOff;
    startedAt_ = engine_.unscaledTime();
    toggledAt_ = -1;
    ++flights_;
}

void AutoFlight::letGoOfTheControls() {
    for (const char* name : {"UpButton", "DownButton", "FastButton"}) controls_.hold(flightButton(name), false);
    controls_.move(0, 0);
}

void AutoFlight::abandon() {
    letGoOfTheControls();
    phase_ = Phase::Idle;
}

void AutoFlight::toggleFlight(sky::HeroController& hero, bool on) {
    if (hero.isFlying == on) return;
    const double now = engine_.unscaledTime();
    if (toggledAt_ >= 0 && now - toggledAt_ < kToggleSeconds) return;  // the last tap is on its way
    if (registry::present() && controls_.click(registry::find(registry::flyingButton))) toggledAt_ = now;
}

// The up button climbs and the down button sinks, each against the hero's drag; the speed asked
// for shrinks as the height comes near, so that the hero settles on it.
void AutoFlight::holdHeight(sky::HeroController& hero, float height) {
    const float y = hero.object().position().y;
    const float climb = hero.rigidBody().velocity().y;
    const float wanted = std::clamp((height - y) * 0.8f, -3.0f, 3.0f);
    controls_.hold(flightButton("UpButton"), climb < wanted - 0.2f);
    controls_.hold(flightButton("DownButton"), climb > wanted + 0.2f);
}

// Flight off: the ground check brings the hero down onto what is under him.
void AutoFlight::land(sky::HeroController& hero) {
    letGoOfTheControls();
    phase_ = Phase::Landing;
    toggleFlight(hero, false);
}

void AutoFlight::frame() {
    sky::HeroController* hero = registry::find(registry::heroController);
    if (hero == nullptr || phase_ == Phase::Idle) return;
    const sky::Vec3 at = hero->object().position();
    const double now = engine_.unscaledTime();
    const sky::Vec3 next = way_.empty() ? spot_ : way_.front();
    const float distance = planarDistance(at, next);
    const sky::Vec2 off = controls_.lookAlong(at, {next.x, at.y, next.z});
    if (phase_ != Phase::Landing && now - startedAt_ > kMostSeconds) return land(*hero);

    switch (phase_) {
        case Phase::TakingOff:
            if (!hero->isFlying) return toggleFlight(*hero, true);
            findWay(at);
            phase_ = Phase::Climbing;
            return;
        case Phase::Climbing:
        case Phase::Cruising: {
            holdHeight(*hero, cruise_);
            if (way_.size() > 1 && distance < kPastTurn) {
                way_.erase(way_.begin());
                headwayCheckAt_ = now + kHeadwaySeconds;
                headwayFrom_ = planarDistance(at, way_.front());
                return;
            }
            if (way_.size() == 1 && distance < kOverSpot) return land(*hero);
            // On only while over the roofs of the next stretch, else up first.
            const sky::Vec3 toward = glm::normalize(sky::Vec3{next.x - at.x, 0, next.z - at.z});
            const float ahead =
                survey::highestAlong(at, at + toward * std::min(kLookAhead, distance), kWayHalfWidth) + kClearance;
            if (at.y < ahead - kClimbMargin) {
                cruise_ = std::max(cruise_, ahead);
                phase_ = Phase::Climbing;
                controls_.hold(flightButton("FastButton"), false);
                controls_.move(0, 0);
                return;
            }
            if (phase_ == Phase::Climbing) {
                phase_ = Phase::Cruising;
                headwayCheckAt_ = now + kHeadwaySeconds;
                headwayFrom_ = distance;
            }
            const bool facing = std::abs(off.x) < 25;
            // Slower over the last metres, so the hero stops over the spot.
            const float slowing = way_.size() > 1 ? 1.0f : std::min(1.0f, distance / 4 + 0.2f);
            controls_.move(0, facing ? slowing : 0);
            controls_.hold(flightButton("FastButton"), facing && std::abs(off.x) < 10 && distance > kFastBeyond);
            if (now >= headwayCheckAt_) {
                // Something stands in the way that the rays did not see: higher, and on.
                if (headwayFrom_ - distance < 1) {
                    cruise_ = at.y + kClearance;
                    phase_ = Phase::Climbing;
                    controls_.hold(flightButton("FastButton"), false);
                }
                headwayCheckAt_ = now + kHeadwaySeconds;
                headwayFrom_ = distance;
            }
            return;
        }
        case Phase::Landing:
            if (hero->isFlying) return toggleFlight(*hero, false);
            phase_ = Phase::Idle;
            return;
        case Phase::Idle: return;
    }
}

}  // namespace skyrook
