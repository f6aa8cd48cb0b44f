// Street furniture (lamps, trees, benches, parked cars) and the parks, plazas and yards.
#include "kits/citygen/internal/city_planner.h"

#include <algorithm>
#include <cmath>

namespace sky::city_planner {

void Planner::lamp(Vec2 at, Vec2 toRoad) {
    box(PieceRole::Prop, {at.x - 0.12f, kKerb, at.y - 0.12f}, {at.x + 0.12f, 6.5f, at.y + 0.12f}, Surface::Plain, kPole, false);
    const Vec2 head = at + toRoad * 1.2f;
    box(PieceRole::Prop, {std::min(at.x, head.x) - 0.08f, 6.4f, std::min(at.y, head.y) - 0.08f},
        {std::max(at.x, head.x) + 0.08f, 6.55f, std::max(at.y, head.y) + 0.08f}, Surface::Plain, kPole, false);
    box(PieceRole::Prop, {head.x - 0.3f, 6.15f, head.y - 0.3f}, {head.x + 0.3f, 6.4f, head.y + 0.3f}, Surface::Emissive,
        kLampLight, false);
}

// `solid`: the trunk gets a collider (trees in parks and squares; the thin trunks along the
// kerbs are street furniture, like the lamps, and have none).
void Planner::tree(Vec2 at, float y, Random& rng, bool solid) {
    const float h = rng.range(2.2f, 3.2f), r = rng.range(1.3f, 2.2f);
    box(PieceRole::Prop, {at.x - 0.2f, y, at.y - 0.2f}, {at.x + 0.2f, y + h, at.y + 0.2f}, Surface::Plain, kBark, solid);
    const Color leaves = shade(kLeaves, rng.range(0.8f, 1.25f));
    box(PieceRole::Prop, {at.x - r, y + h, at.y - r}, {at.x + r, y + h + r * 1.3f, at.y + r}, Surface::Plain, leaves, false);
    c_.pieces.back().blocksView = true;
    box(PieceRole::Prop, {at.x - r * 0.6f, y + h + r * 1.3f, at.y - r * 0.6f},
        {at.x + r * 0.6f, y + h + r * 2.0f, at.y + r * 0.6f}, Surface::Plain, shade(leaves, 1.1f), false);
    c_.pieces.back().blocksView = true;
}

// A bench, its sitter facing `facing` (along a kerb: the street).
void Planner::bench(Vec2 at, bool alongX, Vec2 facing) {
    const Vec2 half = alongX ? Vec2(0.9f, 0.3f) : Vec2(0.3f, 0.9f);
    box(PieceRole::Prop, {at.x - half.x, kKerb + 0.35f, at.y - half.y}, {at.x + half.x, kKerb + 0.48f, at.y + half.y},
        Surface::Plain, kWood, false);
    c_.benches.push_back({{at.x, kKerb + 0.48f, at.y}, std::atan2(facing.x, facing.y) * 57.29578f});
    box(PieceRole::Prop, {at.x - half.x + 0.1f, kKerb, at.y - half.y + 0.1f}, {at.x + half.x - 0.1f, kKerb + 0.35f, at.y + half.y - 0.1f},
        Surface::Plain, kPole, false);
}

// A car at the kerb in the direction `toRoad` from the block, facing the way the lane next to it
// runs (traffic keeps to the right, so the kerb is on the driver's right).
void Planner::parkedCar(Vec2 at, Vec2 toRoad, Random& rng) {
    static const Color paints[] = {{0.7f, 0.1f, 0.1f, 1},  {0.1f, 0.25f, 0.6f, 1}, {0.85f, 0.85f, 0.82f, 1},
                                   {0.15f, 0.15f, 0.16f, 1}, {0.55f, 0.57f, 0.6f, 1}, {0.9f, 0.7f, 0.1f, 1}};
    const int colour = rng.below(6);
    // The body's box holds the hero and the traffic off; the car itself is drawn by the game.
    const bool alongX = std::abs(toRoad.y) > 0.5f;
    const Vec2 half = alongX ? Vec2(2.1f, 0.9f) : Vec2(0.9f, 2.1f);
    collider({at.x - half.x, 0.3f, at.y - half.y}, {at.x + half.x, 1.1f, at.y + half.y});
    c_.roles.back() = PieceRole::Prop;
    const float heading = std::atan2(toRoad.y, -toRoad.x) * 57.29578f;
    c_.parkedCars.push_back({{at.x, kRoadY, at.y}, heading, paints[colour], static_cast<int>(c_.parkedCars.size())});
}

// Lamps, trees and benches along the four sides of the block's sidewalk, parked cars in the
// parking strips of the streets round it; the corners stay clear for the crossings.
void Planner::streetProps(const CityBlock& b, const District& district, Random& rng, bool leafy) {
    const GroundRect a = b.area;
    const float kerbIn = 0.7f;
    struct Side {
        Vec2 from, to, toRoad;
        float roadWidth;
        bool avenue;
    };
    const size_t i = static_cast<size_t>(b.column), j = static_cast<size_t>(b.row);
    const Side sides[4] = {
        {{a.min.x, a.min.y + kerbIn}, {a.max.x, a.min.y + kerbIn}, {0, -1}, c_.rowWidths[j], isAvenue(j)},
        {{a.min.x, a.max.y - kerbIn}, {a.max.x, a.max.y - kerbIn}, {0, 1}, c_.rowWidths[j + 1], isAvenue(j + 1)},
        {{a.min.x + kerbIn, a.min.y}, {a.min.x + kerbIn, a.max.y}, {-1, 0}, c_.columnWidths[i], isAvenue(i)},
        {{a.max.x - kerbIn, a.min.y}, {a.max.x - kerbIn, a.max.y}, {1, 0}, c_.columnWidths[i + 1], isAvenue(i + 1)},
    };
    for (const Side& s : sides) {
        const Vec2 dir = glm::normalize(s.to - s.from);
        const float len = glm::distance(s.from, s.to);
        const bool alongX = std::abs(dir.x) > 0.5f;
        for (float t = 12; t < len - 12; t += 36) {
            const Vec2 p = s.from + dir * t;
            if (!inLot({p - Vec2(1, 1), p + Vec2(1, 1)})) lamp(p, s.toRoad);
        }
        if (leafy)
            for (float t = 30; t < len - 12; t += 24) {
                if (static_cast<int>(t) % 36 == 12) continue;  // a lamp stands there
                const Vec2 p = s.from + dir * t + s.toRoad * -0.3f;
                if (!inLot({p - Vec2(2, 2), p + Vec2(2, 2)})) tree(p, kKerb, rng, false);
            }
        else if (district.kind == DistrictKind::Towers || district.kind == DistrictKind::Plaza)
            for (float t = 24; t < len - 12; t += 48) bench(s.from + dir * t - s.toRoad * 1.2f, alongX, s.toRoad);
        // Parked cars along streets with a parking strip.
        const RoadClass& road = s.avenue ? d_.avenue : d_.street;
        if (road.parking <= 0 || s.roadWidth <= 0) continue;
        const Vec2 kerb = s.from + s.toRoad * kerbIn;  // the kerb line, where the road begins
        for (float t = 16; t < len - 16; t += 7) {
            if (!rng.chance(0.2f)) continue;
            const Vec2 p = kerb + dir * t + s.toRoad * (road.parking * 0.5f);
            parkedCar(p, s.toRoad, rng);
        }
    }
}

void Planner::park(const CityBlock& b, Random& rng) {
    const GroundRect in = b.inner;
    flat(PieceRole::Ground, in, kInnerY, Surface::Grass, kLawn);
    const Vec2 c = in.center();
    const GroundRect pathX{{in.min.x, c.y - 2}, {in.max.x, c.y + 2}}, pathZ{{c.x - 2, in.min.y}, {c.x + 2, in.max.y}};
    flat(PieceRole::Ground, pathX, kInnerY + 0.01f, Surface::Sidewalk, kPlazaStone);
    flat(PieceRole::Ground, pathZ, kInnerY + 0.01f, Surface::Sidewalk, kPlazaStone);
    // A pond in one quarter.
    const Vec2 q{rng.chance(0.5f) ? 1.0f : -1.0f, rng.chance(0.5f) ? 1.0f : -1.0f};
    const Vec2 pc = c + q * (in.size() * 0.25f);
    const GroundRect pond{pc - in.size() * 0.12f, pc + in.size() * 0.12f};
    if (!inLot(pond.inset(-1))) {
        box(PieceRole::Ground, {pond.min.x - 0.5f, 0, pond.min.y - 0.5f}, {pond.max.x + 0.5f, 0.5f, pond.max.y + 0.5f},
            Surface::Plain, kStone, true, Surface::Plain, kStone);
        flat(PieceRole::Ground, pond, 0.52f, Surface::Water, kWater);
    }
    const int trees = static_cast<int>(in.size().x * in.size().y / 260.0f);
    for (int t = 0; t < trees; ++t) {
        const Vec2 p{rng.range(in.min.x + 3, in.max.x - 3), rng.range(in.min.y + 3, in.max.y - 3)};
        if (std::abs(p.x - c.x) < 5 || std::abs(p.y - c.y) < 5 || pond.inset(-3).contains(p) || inLot({p - Vec2(3), p + Vec2(3)})) continue;
        tree(p, kInnerY, rng);
    }
    for (float t = in.min.x + 8; t < in.max.x - 8; t += 16)
        if (std::abs(t - c.x) > 6) bench({t, c.y + 3}, true, {0, -1});  // facing the path
    const District& district = d_.districts[static_cast<size_t>(b.district)];
    streetProps(b, district, rng, true);
}

void Planner::plaza(const CityBlock& b, Random& rng) {
    const GroundRect in = b.inner;
    flat(PieceRole::Ground, in, kInnerY, Surface::Sidewalk, kPlazaStone);
    const Vec2 c = in.center();
    const float r = std::min(in.size().x, in.size().y) * 0.12f;
    box(PieceRole::Prop, {c.x - r, 0, c.y - r}, {c.x + r, 0.7f, c.y + r}, Surface::Plain, kStone, true);
    flat(PieceRole::Ground, GroundRect{{c.x - r + 0.6f, c.y - r + 0.6f}, {c.x + r - 0.6f, c.y + r - 0.6f}}, 0.72f, Surface::Water, kWater);
    box(PieceRole::Prop, {c.x - 0.8f, 0.7f, c.y - 0.8f}, {c.x + 0.8f, 3.5f, c.y + 0.8f}, Surface::Plain, shade(kStone, 1.2f), true);
    for (float x = in.min.x + 6; x < in.max.x - 6; x += 14) {
        tree({x, in.min.y + 4}, kInnerY, rng);
        tree({x, in.max.y - 4}, kInnerY, rng);
    }
    for (float x = c.x - r - 6; x <= c.x + r + 6; x += (r + 6)) bench({x, c.y - r - 4}, true, {0, 1});  // facing the fountain
    const District& district = d_.districts[static_cast<size_t>(b.district)];
    streetProps(b, district, rng, false);
}

// Containers stacked along the yard's edges, away from any open lot.
void Planner::yard(const CityBlock& b, Random& rng) {
    static const Color boxes[] = {{0.7f, 0.2f, 0.15f, 1}, {0.15f, 0.35f, 0.6f, 1}, {0.2f, 0.5f, 0.3f, 1}, {0.75f, 0.55f, 0.15f, 1}};
    const GroundRect in = b.inner;
    for (float x = in.min.x + 2; x + 12.5f < in.max.x - 2; x += 13) {
        for (float z : {in.min.y + 2.0f, in.max.y - 4.6f}) {
            const GroundRect foot{{x, z}, {x + 12.2f, z + 2.6f}};
            if (inLot(foot.inset(-3))) continue;
            const int stack = 1 + rng.below(3);
            for (int s = 0; s < stack; ++s)
                box(PieceRole::Building, {foot.min.x, kInnerY + 2.6f * static_cast<float>(s), foot.min.y},
                    {foot.max.x, kInnerY + 2.6f * static_cast<float>(s + 1), foot.max.y}, Surface::Plain, boxes[rng.below(4)], true);
        }
    }
}

}  // namespace sky::city_planner
