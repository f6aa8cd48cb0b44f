/*
 * Runs the traffic lights from one clock and answers whether cars and walkers may go, with a few
 * lamp posts that follow the hero. At start the road network yields one signal per intersection,
 * then the posts are made and the objects tagged as cars collected. No light is stored: turnAt
 * works out from the clock which road has its turn, and the light, crossing and lamp answers all
 * derive from it. Each frame advances the clock, moves the posts when due, then colours them.
 */
#include "game/city/city_traffic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/road_network.h"

namespace skyrook {
namespace {

using sky::Vec3;

constexpr float kPlaceEvery = 1.0f;  // seconds between moves of the posts after the hero
const sky::Color kRed{1.0f, 0.12f, 0.08f, 1}, kAmber{1.0f, 0.7f, 0.05f, 1}, kGreen{0.15f, 1.0f, 0.3f, 1};
const sky::Color kPole{0.25f, 0.26f, 0.28f, 1}, kHead{0.08f, 0.08f, 0.09f, 1};

// Indexed by the numbers headingNumber returns, so the order must match. Opposite headings differ
// by two, so a number modulo 2 names the road: 0 runs along z, 1 along x.
const Vec3 kHeadings[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};

sky::MeshRenderer& shape(sky::SceneObject& parent, Vec3 at, Vec3 scale, sky::MeshShape mesh, sky::Color color) {
    sky::SceneObject& o = parent.scene().create("Part", &parent);
    o.setLocalPosition(at);
    o.setLocalScale(scale);
    auto& r = o.add<sky::MeshRenderer>();
    r.mesh = mesh;
    r.material.setColor(color);
    return r;
}

}  // namespace

// Snaps a direction to the nearer axis, ignoring height. A tie or a zero vector counts as z: {0.3,
// 0, -0.9} gives 2, {0, 0, 0} gives 0.
int headingNumber(Vec3 heading) {
    if (std::abs(heading.x) > std::abs(heading.z)) return heading.x > 0 ? 1 : 3;
    return heading.z >= 0 ? 0 : 2;
}

// Null until the city has a layout, so callers must check it each time.
const sky::RoadNetwork* CityTraffic::roads() const {
    const sky::CityBuilder* builder = city.tryGet();
    const sky::CityLayout* layout = builder != nullptr ? builder->layout() : nullptr;
    return layout != nullptr ? &layout->network : nullptr;
}

// Signals come first because placePosts looks them up by intersection. The walk over the whole
// scene tree happens once, so a car created later is not in standing_.
void CityTraffic::onStart() {
    buildSignals();
    makePosts();
    std::vector<sky::SceneObject*> open = object().scene().roots();
    while (!open.empty()) {
        sky::SceneObject* o = open.back();
        open.pop_back();
        if (o->compareTag("car")) standing_.push_back(*o);
        for (sky::SceneObject* child : o->children()) open.push_back(child);
    }
}

void CityTraffic::buildSignals() {
    const sky::RoadNetwork* network = roads();
    if (network == nullptr) return;
    signals_.clear();
    for (size_t i = 0; i < network->intersections().size(); ++i) {
        Signal s;
        bool has[2] = {false, false};
        // Only roads with a lane coming in get a turn. Lanes from opposite sides fall in the same
        // slot of has, so they share their green.
        for (int lane : network->intersections()[i].lanesIn)
            has[headingNumber(network->lanes()[static_cast<size_t>(lane)].direction) % 2] = true;
        for (int r = 0; r < 2; ++r)
            if (has[r]) s.roads.push_back(r);
        // Offsets by a fixed stride, so that neighbours change at different moments.
        s.offset = std::fmod(static_cast<float>(i) * 2.3f, slot() * 2);
        signals_.push_back(std::move(s));
    }
}

// Returns the road whose turn it is, 0 or 1, and sets into to the seconds since that turn began.
// With two roads and a slot of 10 s, clock plus offset of 34.3 wraps to 14.3: second road, 4.3 s
// in. An unknown intersection or one without roads gives -1.
int CityTraffic::turnAt(int intersection, float& into) const {
    into = 0;
    if (intersection < 0 || intersection >= static_cast<int>(signals_.size())) return -1;
    const Signal& s = signals_[static_cast<size_t>(intersection)];
    if (s.roads.empty()) return -1;
    const float cycle = slot() * static_cast<float>(s.roads.size());
    const float t = std::fmod(clock_ + s.offset, cycle);
    // The division can round up to the number of roads at the very end of a cycle; the cap keeps
    // the index valid.
    const size_t turn = std::min(static_cast<size_t>(t / slot()), s.roads.size() - 1);
    into = t - static_cast<float>(turn) * slot();
    return s.roads[turn];
}

SignalLight CityTraffic::lightFor(int intersection, Vec3 heading) const {
    float into = 0;
    // A turn of -1 matches no road, so an unknown intersection shows red to cars, while mayCross
    // lets walkers over.
    if (turnAt(intersection, into) != headingNumber(heading) % 2) return SignalLight::Red;
    if (into < greenSeconds) return SignalLight::Green;
    return into < greenSeconds + amberSeconds ? SignalLight::Amber : SignalLight::Red;
}

// Amber counts as time to go: with 8 s of green and 2 s of amber, 7 s into the turn leaves 3.
float CityTraffic::goSecondsLeft(int intersection, Vec3 heading) const {
    float into = 0;
    if (turnAt(intersection, into) != headingNumber(heading) % 2) return 0;
    return std::max(0.0f, greenSeconds + amberSeconds - into);
}

bool CityTraffic::mayCross(int intersection, Vec3 roadDirection) const {
    float into = 0;
    const int turn = turnAt(intersection, into);
    if (turn < 0) return true;
    // People step off the kerb in the first seconds of the other road's green only, so that they
    // are across before this road's cars get theirs.
    return turn != headingNumber(roadDirection) % 2 && into < walkStartSeconds;
}

// Measures on the ground plane with squared distances, which order the same as real ones. Gives -1
// when there is no network or no intersection.
int CityTraffic::nearestIntersection(Vec3 point) const {
    const sky::RoadNetwork* network = roads();
    if (network == nullptr) return -1;
    int best = -1;
    float bestDistance = INFINITY;
    for (size_t i = 0; i < network->intersections().size(); ++i) {
        const Vec3 d = network->intersections()[i].position - point;
        const float flat = d.x * d.x + d.z * d.z;
        if (flat < bestDistance) {
            bestDistance = flat;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool CityTraffic::nearStandingCar(int lane, float metres) const {
    const sky::RoadNetwork* network = roads();
    if (network == nullptr || lane < 0 || lane >= static_cast<int>(network->lanes().size())) return false;
    const sky::Lane& l = network->lanes()[static_cast<size_t>(lane)];
    for (const auto& standing : standing_) {
        const sky::SceneObject* car = standing.tryGet();
        // Checked afresh on each call, since a listed car may since have been destroyed, hidden or
        // given another tag.
        if (car == nullptr || !car->shownInTree() || !car->compareTag("car")) continue;
        const Vec3 p = car->position();
        const sky::Vec2 ab{l.end.x - l.start.x, l.end.z - l.start.z}, ap{p.x - l.start.x, p.z - l.start.z};
        // The nearest point of the lane, held between its ends: on a lane from z 0 to 40, a car at
        // z 50 is measured from the end at 40. The small floor avoids dividing by zero on a lane
        // of no length.
        const float t = std::clamp(glm::dot(ap, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        if (glm::length(ap - ab * t) < metres) return true;
    }
    return false;
}

// Keeps a plain pointer, once per car, so a car must sign out before it is destroyed.
void CityTraffic::signIn(TrafficRoute& car) {
    if (std::find(cars_.begin(), cars_.end(), &car) == cars_.end()) cars_.push_back(&car);
}

void CityTraffic::signOut(const TrafficRoute& car) {
    cars_.erase(std::remove(cars_.begin(), cars_.end(), &car), cars_.end());
}

void CityTraffic::onFrame() {
    clock_ += sky::Time::delta();
    sincePlaced_ += sky::Time::delta();
    if (sincePlaced_ >= kPlaceEvery) {
        sincePlaced_ = 0;
        placePosts();
    }
    // Runs after placing, so a post that has just moved shows its new intersection's light in the
    // same frame.
    colourPosts();
}

void CityTraffic::onDestroy() { cars_.clear(); }

void CityTraffic::makePosts() {
    if (roads() == nullptr || shownIntersections <= 0) return;
    sky::SceneObject& root = object().scene().create("TrafficLights", &object());
    // Four posts per shown intersection, one for each heading, made once and reused.
    for (int i = 0; i < shownIntersections * 4; ++i) {
        sky::SceneObject& post = object().scene().create("LightPost", &root);
        shape(post, {0, 2.0f, 0}, {0.16f, 4.0f, 0.16f}, sky::MeshShape::Cylinder, kPole);
        shape(post, {0, 4.3f, -0.05f}, {0.45f, 0.9f, 0.32f}, sky::MeshShape::Box, kHead);
        Post p;
        p.root = &post;
        // The lamp sits on the local -z side of the head, which faces incoming cars once the post
        // is turned along their heading.
        p.lamp = &shape(post, {0, 4.3f, -0.22f}, {0.34f, 0.34f, 0.1f}, sky::MeshShape::Sphere, kRed);
        post.hide();
        posts_.push_back(p);
    }
    // Makes the first frame place the posts instead of waiting out the interval.
    sincePlaced_ = kPlaceEvery;
}

void CityTraffic::placePosts() {
    const sky::RoadNetwork* network = roads();
    const sky::SceneObject* who = hero.tryGet();
    if (network == nullptr || who == nullptr || posts_.empty()) return;
    // The nearest intersections to the hero, a few, nearest first.
    const Vec3 at = who->position();
    std::vector<std::pair<float, int>> near;
    for (size_t i = 0; i < network->intersections().size(); ++i) {
        const Vec3 d = network->intersections()[i].position - at;
        near.push_back({d.x * d.x + d.z * d.z, static_cast<int>(i)});
    }
    const size_t n = std::min(near.size(), static_cast<size_t>(shownIntersections));
    // Only the first n need to be in order; equal distances fall back to the lower intersection
    // index.
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(n), near.end());
    size_t used = 0;
    for (size_t k = 0; k < n; ++k) {
        const sky::Intersection& x = network->intersections()[static_cast<size_t>(near[k].second)];
        const sky::Vec2 half = x.area.size() * 0.5f;
        for (int h = 0; h < 4; ++h) {
            const auto& roadsIn = signals_[static_cast<size_t>(near[k].second)].roads;
            if (std::find(roadsIn.begin(), roadsIn.end(), h % 2) == roadsIn.end()) continue;
            if (used >= posts_.size()) break;
            Post& post = posts_[used++];
            // On the near right-hand corner of the approach, facing the cars that come in.
            const Vec3 heading = kHeadings[h], right{heading.z, 0, -heading.x};
            // Half the junction's size along the heading and across it; the area's y is the
            // world's z. For heading +z and an area 12 wide and 16 deep, the post stands 7.2 m
            // towards +x and 9.2 m towards -z from the centre.
            const float alongHalf = std::abs(heading.x) > 0 ? half.x : half.y;
            const float acrossHalf = std::abs(heading.x) > 0 ? half.y : half.x;
            const Vec3 place = x.position + right * (acrossHalf + 1.2f) - heading * (alongHalf + 1.2f);
            post.root->setPosition({place.x, 0.15f, place.z});
            post.root->setRotation(sky::lookRotation(heading));
            post.intersection = near[k].second;
            post.heading = h;
            post.root->show();
        }
    }
    // Posts left over are hidden, and the -1 makes colourPosts pass over them.
    for (size_t i = used; i < posts_.size(); ++i) {
        posts_[i].root->hide();
        posts_[i].intersection = -1;
    }
}

void CityTraffic::colourPosts() {
    for (Post& post : posts_) {
        if (post.intersection < 0) continue;
        const SignalLight light = lightFor(post.intersection, kHeadings[post.heading]);
        post.lamp->material.setColor(light == SignalLight::Green ? kGreen : light == SignalLight::Amber ? kAmber : kRed);
    }
}

void CityTraffic::describe(sky::Schema<CityTraffic>& s) {
    s.field("city", &CityTraffic::city)
        .field("hero", &CityTraffic::hero)
        .field("greenSeconds", &CityTraffic::greenSeconds)
        .field("amberSeconds", &CityTraffic::amberSeconds)
        .field("clearSeconds", &CityTraffic::clearSeconds)
        .field("walkStartSeconds", &CityTraffic::walkStartSeconds)
        .field("shownIntersections", &CityTraffic::shownIntersections);
}

}  // namespace skyrook
