#pragma once
// The right of way at every intersection of the city, and the register of the cars that drive it.
//
// Every intersection is signalled: the two roads that cross there get green in turn, each for
// `greenSeconds`, then amber for `amberSeconds`, then all red for `clearSeconds`; so no car waits
// at a red much longer than one turn of the other road. Both directions of a road have green
// together: straight on and right turns go; a left turn waits for a gap in the cars coming the
// other way (TrafficRoute). People start across a road in the first `walkStartSeconds` of the
// other road's green.
//
// The lights are posts at the corners, each facing the approach it rules, on the intersections
// nearest the hero (`shownIntersections` of them, moved as he goes): what the player sees is what
// the cars obey.
//
// The register: every traffic car's TrafficRoute signs in, so that a car finds the car ahead of
// it on its lanes and no car goes into an intersection while one from another approach is still
// in it.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class CityBuilder;
class MeshRenderer;
class RoadNetwork;
}  // namespace sky

namespace skyrook {

class TrafficRoute;

enum class SignalLight { Green, Amber, Red };

class CityTraffic : public sky::Component {
public:
    sky::Ref<sky::CityBuilder> city;
    /// The lights shown are those nearest to him (may be empty: then none are shown).
    sky::Ref<sky::SceneObject> hero;
    float greenSeconds = 8;
    float amberSeconds = 1.5f;
    float clearSeconds = 1;
    /// Seconds into the other road's green in which people may still start across a road.
    float walkStartSeconds = 3;
    int shownIntersections = 9;

    /// The city's roads, or nullptr before the city is built.
    const sky::RoadNetwork* roads() const;

    /// The light a car coming into `intersection` heading `heading` (planar) sees.
    SignalLight lightFor(int intersection, sky::Vec3 heading) const;
    /// Seconds of green and amber left for that approach (0 when it has red).
    float goSecondsLeft(int intersection, sky::Vec3 heading) const;
    /// Whether people may start across, at `intersection`, a road that runs along `roadDirection`.
    bool mayCross(int intersection, sky::Vec3 roadDirection) const;
    /// The intersection nearest to `point`, -1 when there is none.
    int nearestIntersection(sky::Vec3 point) const;

    void signIn(TrafficRoute& car);
    void signOut(const TrafficRoute& car);
    /// Every car signed in (traffic cars, in traffic or not).
    const std::vector<TrafficRoute*>& cars() const { return cars_; }
    /// The level's own cars (tagged "car", the targets): traffic keeps its gap to them as to a
    /// car standing in its lane, and never runs into them.
    const std::vector<sky::Ref<sky::SceneObject>>& standingCars() const { return standing_; }
    /// Whether one of them (shown) stands within `metres` of the lane `lane`: traffic keeps off
    /// such lanes where it can, so that the hero has room to move them.
    bool nearStandingCar(int lane, float metres) const;

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

    static void describe(sky::Schema<CityTraffic>& s);

private:
    struct Signal {
        std::vector<int> roads;  // 0: the road along z, 1: along x, those with lanes coming in, in turn
        float offset = 0;        // seconds: intersections do not all change at once
    };
    struct Post {
        sky::SceneObject* root = nullptr;
        sky::MeshRenderer* lamp = nullptr;
        int intersection = -1;
        int heading = -1;
    };
    float slot() const { return greenSeconds + amberSeconds + clearSeconds; }
    /// Which road (0: along z, 1: along x) has its turn at `intersection`, and seconds into it;
    /// -1 when no road does.
    int turnAt(int intersection, float& into) const;
    void buildSignals();
    void makePosts();
    void placePosts();
    void colourPosts();

    std::vector<Signal> signals_;
    std::vector<TrafficRoute*> cars_;
    std::vector<sky::Ref<sky::SceneObject>> standing_;
    std::vector<Post> posts_;
    std::vector<int> shown_;  // intersections whose posts stand now
    float clock_ = 0;
    float sincePlaced_ = 1e9f;
};

/// 0: heading +z, 1: +x, 2: -z, 3: -x (the nearest of the four).
int headingNumber(sky::Vec3 heading);

}  // namespace skyrook
