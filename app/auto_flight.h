#pragma once
// The automatic player's flights: takes the hero to a spot by the hero's own flight controls (the
// flight toggle, the held up, down and fast buttons) and the look and movement axes, over whatever
// stands in between.
//
// A flight first finds its way: of the straight way to the spot, the two ways along the city's
// grid (one turn, as the streets run) and ways bent round to either side, it takes the one that
// costs the least time, judged from the highest roof under each (sounded with rays, as a player
// sizes up the roofs ahead), the climb that needs, and its length. Then it switches flight on and
// climbs straight up until it is over the roofs of the next stretch of the way, and flies on
// while it climbs on to a few metres over the highest roof of the whole way, the view turned
// along each leg and the fast button held (there is no coasting in flight: the hero stops when it
// is let go). Over the spot it switches flight off, and the hero comes down on his feet (the
// ground check brings him down; a fall does him no harm). The height is held with the up and down
// buttons against the hero's own speed. A flight that makes no headway climbs higher and goes on;
// one that takes longer than `kMostSeconds` lands where it is.
#include <vector>

#include "app/hero_controls.h"
#include "engine/math/math.h"

namespace sky {
class Engine;
class HeroController;
class SceneObject;
}

namespace skyrook {

class AutoFlight {
public:
    static constexpr double kMostSeconds = 60;

    AutoFlight(sky::Engine& engine, HeroControls& controls) : engine_(engine), controls_(controls) {}

    /// Starts a flight to stand at `spot` (a point on the ground or a roof).
    void start(sky::Vec3 spot);
    /// Works the controls for one frame; the flight is over (active() false) once the hero has
    /// landed, flight off.
    void frame();
    bool active() const { return phase_ != Phase::Idle; }
    /// Lets go of the flight buttons at once (flight itself stays as it is).
    void abandon();
    /// Flights started since this flight controller was made.
    int flights() const { return flights_; }

private:
    enum class Phase { Idle, TakingOff, Climbing, Cruising, Descending, Landing };

    /// The quickest way from `from` to the spot: its legs' ends (the spot last) and the height
    /// it is flown at.
    void findWay(sky::Vec3 from);
    void holdHeight(sky::HeroController& hero, float height);
    void toggleFlight(sky::HeroController& hero, bool on);
    void land(sky::HeroController& hero);

    sky::Engine& engine_;
    HeroControls& controls_;
    Phase phase_ = Phase::Idle;
    sky::Vec3 spot_{0, 0, 0};
    std::vector<sky::Vec3> way_;  // the ends of the legs still to fly, the spot last
    float cruise_ = 0;            // height of the crossing
    double startedAt_ = 0;        // real time the flight began
    double toggledAt_ = -1;       // real time the flight toggle was last tapped
    double headwayCheckAt_ = 0;   // when the headway is next judged
    float headwayFrom_ = 0;       // distance to the spot at the last judgement
    int flights_ = 0;
};

}  // namespace skyrook
