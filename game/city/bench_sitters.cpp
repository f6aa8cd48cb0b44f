/*
 * Keeps a fixed group of seated people around the hero by moving them from bench to bench rather
 * than creating and removing them. onStart makes the sitters and gives each a bench; onFrame
 * periodically picks out those left behind, asks freeBench for a new place and has seat carry out
 * the move. sitters_ and benches_ run in parallel, one index standing for one person, and benches_
 * is also the record of which benches are taken.
 */
#include "game/city/bench_sitters.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/city/out_of_sight.h"
#include "kits/character/person_model.h"
#include "kits/citygen/city_builder.h"

namespace skyrook {
namespace {

// Seconds between looks at whether a sitter should move.
constexpr float kCheckEvery = 0.5f;
// Nearer than this the hero sees a bench whichever way the camera looks.
constexpr float kHeroSight = 30;
// The sit clip's hips are this far above the person's origin: on the seat.
constexpr float kSeatAboveOrigin = 0.5f;

struct Look {
    sky::HumanoidKind kind;
    sky::Color shirt, trousers, skin;
};
// Resting clothes: coats and pullovers in quiet colours.
const Look kLooks[] = {
    {sky::HumanoidKind::Man, {0.35f, 0.3f, 0.25f, 1}, {0.15f, 0.15f, 0.18f, 1}, {0.95f, 0.8f, 0.65f, 1}},
    {sky::HumanoidKind::Woman, {0.6f, 0.2f, 0.3f, 1}, {0.2f, 0.2f, 0.3f, 1}, {0.78f, 0.58f, 0.42f, 1}},
    {sky::HumanoidKind::Man, {0.2f, 0.35f, 0.3f, 1}, {0.35f, 0.3f, 0.22f, 1}, {0.5f, 0.35f, 0.25f, 1}},
    {sky::HumanoidKind::Woman, {0.85f, 0.75f, 0.45f, 1}, {0.3f, 0.25f, 0.2f, 1}, {0.95f, 0.8f, 0.65f, 1}},
};

}  // namespace

void BenchSitters::onStart() {
    const sky::CityLayout* layout = city ? city->layout() : nullptr;
    if (layout == nullptr || !hero) {
        sky::Log::error(object().path() + " BenchSitters: no city or no hero; nobody sits on the benches");
        return;
    }
    sky::Scene& scene = object().scene();
    for (int n = 0; n < count; ++n) {
        sky::SceneObject& o = scene.create("Sitter" + std::to_string(n), &object());
        auto& look = o.add<sky::PersonModel>();
        // The looks repeat after the fourth: with six sitters, numbers 4 and 5 dress like 0 and 1.
        const Look& l = kLooks[static_cast<size_t>(n) % std::size(kLooks)];
        look.kind = l.kind;
        look.shirt = l.shirt;
        look.trousers = l.trousers;
        look.skin = l.skin;
        look.sitting = true;
        look.build();
        sitters_.emplace_back(o);
        // The slot must exist before seat writes to it; -1 matches no bench in freeBench's search.
        // Seating each sitter before the next is made keeps two from getting the same bench.
        benches_.push_back(-1);
        seat(sitters_.size() - 1, freeBench(false));
    }
}

void BenchSitters::onFrame() {
    checkIn_ -= sky::Time::delta();
    // benches_ is empty when onStart gave up, so the city's layout is used below only if onStart
    // found one.
    if (checkIn_ > 0 || !hero || benches_.empty()) return;
    checkIn_ = kCheckEvery;
    const auto& benches = city->layout()->benches;
    const sky::Vec3 at = hero->position();
    for (size_t i = 0; i < benches_.size(); ++i) {
        const int now = benches_[i];
        // With a radius of 80 a sitter is left behind beyond 120, while new benches must be nearer
        // than 80. One at 100 stays put, so small movements of the hero do not shuffle people
        // about.
        const bool left = now < 0 || glm::distance(benches[static_cast<size_t>(now)].seat, at) > radius * 1.5f;
        // A sitter without a bench is hidden, so there is no old place to check for being seen.
        if (!left || (now >= 0 && playerCanSee(&*hero, kHeroSight, benches[static_cast<size_t>(now)].seat))) continue;
        if (const int next = freeBench(true); next >= 0) seat(i, next);
    }
}

int BenchSitters::freeBench(bool unseen) const {
    const auto& benches = city->layout()->benches;
    const sky::Vec3 at = hero->position();
    int best = -1;
    // Serves as both the range limit and the best distance so far: for benches at 90, 50 and 30
    // with radius 80, the first is rejected, the second lowers it to 50 and the third wins.
    float nearest = radius;
    for (size_t b = 0; b < benches.size(); ++b) {
        const float d = glm::distance(benches[b].seat, at);
        if (d >= nearest || std::find(benches_.begin(), benches_.end(), static_cast<int>(b)) != benches_.end()) continue;
        if (unseen && playerCanSee(&*hero, kHeroSight, benches[b].seat)) continue;
        best = static_cast<int>(b);
        nearest = d;
    }
    return best;
}

void BenchSitters::seat(size_t sitter, int bench) {
    benches_[sitter] = bench;
    sky::SceneObject& o = *sitters_[sitter];
    o.setShown(bench >= 0);
    // Without a bench the sitter is only hidden and keeps his last position.
    if (bench < 0) return;
    const sky::CityBench& b = city->layout()->benches[static_cast<size_t>(bench)];
    // Lowers the origin so that the hips meet the seat: a seat at height 0.5 puts the origin at 0.
    o.setPosition(b.seat - sky::Vec3{0, kSeatAboveOrigin, 0});
    o.setRotation(sky::angleAxis(b.heading, sky::axis::up));
}

void BenchSitters::describe(sky::Schema<BenchSitters>& s) {
    s.field("city", &BenchSitters::city)
        .field("hero", &BenchSitters::hero)
        .field("count", &BenchSitters::count)
        .field("radius", &BenchSitters::radius);
}

}  // namespace skyrook
