#pragma once
// The city's life where the player is: a ring round the hero that keeps the streets near him
// populated. The pedestrians and traffic cars of the pool are the same objects all the time;
// one that falls behind (farther from the hero than `recycleRadius`, on the ground plane) and
// that nobody can see is taken back and put somewhere within `radius` of him, but no nearer than
// `nearest`, on a sidewalk or a lane that nobody can see either, as far the way he heads as can
// be. So what the player looks at is never moved, and new people and cars come round corners and
// out of side streets.
//
// Never taken back: a car out of traffic (driven, or left by the player), a car stopped for
// someone in its way, a police car in pursuit; a pedestrian who runs, is alerted, fights or is
// dead. The level's own objects (targets, guards, site officers, site vehicles) are not in the
// pool at all. Where no lane or sidewalk lies within `radius` of the hero (out at sea, high over
// the world's edge) nothing is moved.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"
#include "engine/math/random.h"

namespace skyrook {

class CityTraffic;
class PedestrianWalk;
class TrafficRoute;

class PopulationRing : public sky::Component {
public:
    sky::Ref<CityTraffic> traffic;
    sky::Ref<sky::SceneObject> hero;
    std::vector<sky::Ref<PedestrianWalk>> pedestrians;
    std::vector<sky::Ref<TrafficRoute>> cars;
    /// Flat metres from the hero: where things are put, the nearest they are put, and beyond
    /// which they are taken back.
    float radius = 150;
    float nearest = 55;
    float recycleRadius = 165;
    /// Within this the player sees a thing wherever the camera looks.
    float heroSight = 40;
    /// Metres kept free round a place before a car or a person is put there.
    float carSpacing = 18;
    float personSpacing = 4;
    /// Objects looked at, and moved at most, per frame and pool.
    int checksPerFrame = 12;
    int movesPerFrame = 4;

    /// How many times something was taken back and put near the hero.
    int moves() const { return moves_; }

    void onFrame() override;

    static void describe(sky::Schema<PopulationRing>& s);

private:
    bool mayTake(const TrafficRoute& car, sky::Vec3 at) const;
    bool mayTake(const PedestrianWalk& person, sky::Vec3 at) const;
    bool placeCar(TrafficRoute& car, sky::Vec3 at);
    bool placePerson(PedestrianWalk& person, sky::Vec3 at);
    /// Lanes and walk points near the hero, gathered again when he has moved on.
    void gather(sky::Vec3 at);
    bool unseen(sky::Vec3 point) const;
    /// Metres `point` lies ahead of `at` the way the hero heads.
    float ahead(sky::Vec3 point, sky::Vec3 at) const;

    std::vector<int> lanes_;
    std::vector<int> walkPoints_;
    sky::Vec3 gatheredAt_{1e9f, 0, 1e9f};
    sky::Vec3 last_{0, 0, 0};
    sky::Vec3 heading_{0, 0, 0};  // flat, unit; zero until he moves
    size_t nextCar_ = 0, nextPerson_ = 0;
    int moves_ = 0;
    sky::Random dice_{2463534242u};
};

}  // namespace skyrook
