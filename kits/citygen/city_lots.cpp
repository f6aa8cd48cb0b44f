// The blocks filled by district: building lots and their buildings, the open lots, the landmarks.
#include "kits/citygen/internal/city_planner.h"

#include <algorithm>
#include <cmath>

namespace sky::city_planner {

// Only reports: a lot listed here is still paved and fenced by makeLots(). The test is against
// `inner`, so a lot that reaches onto the sidewalk is reported too.
void Planner::checkLots() {
    for (const OpenLot& lot : d_.lots) {
        bool inside = false;
        for (const CityBlock& b : c_.blocks) inside = inside || lot.area.within(b.inner);
        if (!inside) c_.problems.push_back("lot \"" + lot.name + "\" does not lie inside one block");
    }
}

// Building lots, props and containers ask this before they are placed, which keeps the open lots
// empty although makeLots() runs after the blocks are filled.
bool Planner::inLot(GroundRect r) const {
    for (const OpenLot& lot : d_.lots)
        if (lot.area.overlaps(r)) return true;
    return false;
}

// Tests the landmark's centre point against the whole block, sidewalk included; the size of its
// footprint plays no part.
bool Planner::nearLandmark(const CityBlock& b) const {
    for (const Landmark& l : d_.landmarks)
        if (b.area.contains(l.at)) return true;
    return false;
}

void Planner::fillBlock(size_t index) {
    // A reference into the vector, so nothing called from here may add or remove blocks.
    const CityBlock& b = c_.blocks[index];
    const District& district = d_.districts[static_cast<size_t>(b.district)];
    // The stream is keyed by the seed and the block's grid place, so extra draws in one block
    // leave the others unchanged. Within a block, adding, removing or reordering a draw changes
    // what follows it.
    Random rng = Random::forKeys(d_.seed, 10, static_cast<std::uint64_t>(b.column), static_cast<std::uint64_t>(b.row));
    // A block with a landmark is paved and gets street props but no buildings, whatever its
    // district's kind. The landmark itself comes later, from makeLandmarks().
    if (nearLandmark(b)) {
        flat(PieceRole::Ground, b.inner, kInnerY, Surface::Sidewalk, kPlazaStone);
        streetProps(b, district, rng, false);
        return;
    }
    switch (district.kind) {
        case DistrictKind::Towers:
            flat(PieceRole::Ground, b.inner, kInnerY, Surface::Sidewalk, shade(kPlazaStone, 0.9f));
            lots(b, district, rng, 2.0f, 6.0f);
            streetProps(b, district, rng, false);
            break;
        case DistrictKind::Blocks:
            flat(PieceRole::Ground, b.inner, kInnerY, Surface::Sidewalk, shade(kPavement, 0.85f));
            lots(b, district, rng, 0.0f, 1.5f);
            streetProps(b, district, rng, true);
            break;
        case DistrictKind::Houses:
            flat(PieceRole::Ground, b.inner, kInnerY, Surface::Grass, kLawn);
            lots(b, district, rng, 3.0f, 6.0f);
            streetProps(b, district, rng, true);
            break;
        case DistrictKind::Park: park(b, rng); break;
        case DistrictKind::Plaza: plaza(b, rng); break;
        case DistrictKind::Yards:
            flat(PieceRole::Ground, b.inner, kInnerY, Surface::Road, kYardAsphalt);
            yard(b, rng);
            streetProps(b, district, rng, true);
            break;
    }
}

// Building lots in one or two rows along the block's long side, each a building set back by
// `gapLo`..`gapHi` from its lot's edges.
void Planner::lots(const CityBlock& b, const District& district, Random& rng, float gapLo, float gapHi) {
    const GroundRect in = b.inner;
    const bool alongX = in.size().x >= in.size().y;
    const float length = alongX ? in.size().x : in.size().y;
    const float depth = alongX ? in.size().y : in.size().x;
    const float minDepth = district.kind == DistrictKind::Houses ? 20.0f : 28.0f;
    // Two rows need 40 of depth for houses and 56 for the other kinds. A block 50 deep thus gets
    // two rows of 25 with houses, but a single row with towers.
    const int rowsHere = depth >= 2 * minDepth ? 2 : 1;
    for (int r = 0; r < rowsHere; ++r) {
        float cursor = 0;
        while (length - cursor > district.lot.x * 0.5f) {
            float w = rng.range(district.lot.x, district.lot.y);
            // Stretches or cuts the last lot to end at the block's edge instead of leaving a
            // sliver. With lots of 20 to 30 and 25 left, a draw of 22 would leave 3, less than 14,
            // so the lot takes all 25; a draw of 28 is cut to 25 the same way.
            if (length - cursor - w < district.lot.x * 0.7f) w = length - cursor;
            const float d0 = depth * static_cast<float>(r) / static_cast<float>(rowsHere);
            const float d1 = depth * static_cast<float>(r + 1) / static_cast<float>(rowsHere);
            GroundRect lot = alongX ? GroundRect{{in.min.x + cursor, in.min.y + d0}, {in.min.x + cursor + w, in.min.y + d1}}
                                    : GroundRect{{in.min.x + d0, in.min.y + cursor}, {in.min.x + d1, in.min.y + cursor + w}};
            // Advanced before the `continue` below, so a skipped lot stays as empty ground and the
            // loop still moves on.
            cursor += w;
            const float gap = rng.range(gapLo, gapHi);
            GroundRect foot = lot.inset(gap);
            // The open-lot test uses the whole lot, not the set-back footprint, so a building is
            // dropped even if only its margin would overlap. The minimum of 6 also leaves room for
            // the roof details in building().
            if (foot.size().x < 6 || foot.size().y < 6 || inLot(lot)) continue;
            building(foot, b, district, rng);
        }
    }
}

// Draws from `rng` in a fixed sequence, records the building, then adds its drawn boxes and
// colliders. The district's palette must hold at least one colour, since one is picked by index.
void Planner::building(GroundRect foot, const CityBlock& b, const District& district, Random& rng) {
    const Color base = district.palette[static_cast<size_t>(rng.below(static_cast<int>(district.palette.size())))];
    const Color wall = shade(base, rng.range(0.85f, 1.12f));
    // Towers replace this value below, but the draw still moves the stream on; skipping it for
    // them would change every later draw in the block.
    float h = rng.range(district.height.x, district.height.y);
    if (district.kind == DistrictKind::Towers) {
        // Taller towards the district's heart.
        const Vec2 half = district.area.size() * 0.5f;
        // Distance from the district's centre per axis, 0 in the middle and 1 at the edge. The
        // lower bound of 1 on `half` avoids dividing by zero for a district without extent.
        const Vec2 off = glm::abs(foot.center() - district.area.center()) / glm::max(half, Vec2(1, 1));
        const float nearness = 1.0f - std::clamp(std::max(off.x, off.y), 0.0f, 1.0f);
        // Drawn in its own statement, because the order in which the operands of one expression
        // are evaluated is not fixed.
        const float u = rng.unit();
        // Squaring `u` makes tall towers rare. For heights 40 to 200 and u = 0.5, the centre gives
        // 40 + 160 * 0.25 = 80 plus up to 20, while the edge gives 40 + 160 * 0.25 * 0.35 = 54.
        // The bonus can pass the district's maximum, hence the min() after it.
        h = district.height.x + (district.height.y - district.height.x) * u * u * (0.35f + 0.65f * nearness) +
            20.0f * nearness * rng.unit();
        h = std::min(h, district.height.y);
    }
    c_.buildings.push_back({foot, h, b.district, false});
    // Starts the walls 1 cm under the block's ground, so that their lower edge is not level with
    // it.
    const float base0 = kInnerY - 0.01f;
    const bool glass = district.kind == DistrictKind::Towers && rng.chance(0.35f);
    const Surface walls = glass ? Surface::Glass : Surface::Facade;
    const Color roof = shade(kRoof, rng.range(0.8f, 1.2f));
    float top = h;
    GroundRect roofRect = foot;
    // The chance is drawn only for towers over 90, so the height decides how many draws this
    // building uses.
    if (district.kind == DistrictKind::Towers && h > 90 && rng.chance(0.65f)) {
        // A setback: the lower part with a ledge round it, a narrower upper part.
        const float lower = h * rng.range(0.45f, 0.7f);
        box(PieceRole::Building, {foot.min.x, base0, foot.min.y}, {foot.max.x, lower, foot.max.y}, walls, wall, false,
            Surface::Plain, roof);
        box(PieceRole::Building, {foot.min.x - 0.6f, lower, foot.min.y - 0.6f}, {foot.max.x + 0.6f, lower + 0.8f, foot.max.y + 0.6f},
            Surface::Plain, shade(wall, 0.7f), false);
        // One collider covers the lower part and its ledge, which is why both are drawn without
        // one. With h = 100 and lower = 50 it ends at 50.8, where the upper part, solid itself,
        // begins.
        solidBody(foot, lower + 0.8f, 0.6f);
        // Taken from the shorter side, so the upper part keeps at least half of it: a side of 20
        // is inset by 2.4 to 5 at each end, leaving 15.2 to 10.
        const float inset = std::min(foot.size().x, foot.size().y) * rng.range(0.12f, 0.25f);
        roofRect = foot.inset(inset);
        box(PieceRole::Building, {roofRect.min.x, lower + 0.8f, roofRect.min.y}, {roofRect.max.x, h, roofRect.max.y}, walls,
            shade(wall, 1.05f), true, Surface::Plain, roof);
    } else {
        box(PieceRole::Building, {foot.min.x, base0, foot.min.y}, {foot.max.x, h, foot.max.y}, walls, wall, false,
            Surface::Plain, roof);
        // The collider ends level with the top of the roof slab (0.4) or the cornice (0.6) drawn
        // below, so whatever lands on the roof rests on the visible surface. Their overhang past
        // the walls does not collide.
        solidBody(foot, district.kind == DistrictKind::Houses ? h + 0.4f : h + 0.6f, 0);
        if (district.kind != DistrictKind::Houses) {
            // A cornice ledge round the roof; mid-rise blocks get a shop-front band at the street.
            box(PieceRole::Building, {foot.min.x - 0.5f, h - 0.2f, foot.min.y - 0.5f}, {foot.max.x + 0.5f, h + 0.6f, foot.max.y + 0.5f},
                Surface::Plain, shade(wall, 0.75f), false);
            top = h + 0.6f;
            if (district.kind == DistrictKind::Blocks)
                box(PieceRole::Building, {foot.min.x - 0.3f, base0, foot.min.y - 0.3f}, {foot.max.x + 0.3f, 3.8f, foot.max.y + 0.3f},
                    Surface::Glass, kWindowGlass, false, Surface::Plain, shade(wall, 0.6f));
        }
    }
    // Roof: houses get a raised ridge box and a chimney; the others machinery and antennas.
    if (district.kind == DistrictKind::Houses) {
        // A 12 by 16 house is inset by 3 and gets a ridge of 6 by 10. The ridge is solid because
        // the body's collider stops at h + 0.4, where it starts.
        const GroundRect ridge = foot.inset(std::min(foot.size().x, foot.size().y) * 0.25f);
        const Color tiles = rng.chance(0.5f) ? Color{0.55f, 0.25f, 0.18f, 1} : Color{0.3f, 0.3f, 0.34f, 1};
        box(PieceRole::Building, {foot.min.x - 0.3f, h, foot.min.y - 0.3f}, {foot.max.x + 0.3f, h + 0.4f, foot.max.y + 0.3f},
            Surface::Plain, tiles, false);
        box(PieceRole::Building, {ridge.min.x, h + 0.4f, ridge.min.y}, {ridge.max.x, h + 1.8f, ridge.max.y}, Surface::Plain,
            shade(tiles, 0.9f), true);
        // Braces evaluate their items left to right, so x is drawn before y everywhere. The upper
        // bound of max - 2 keeps the 0.9 wide chimney within the walls.
        const Vec2 ch{rng.range(foot.min.x + 1, foot.max.x - 2), rng.range(foot.min.y + 1, foot.max.y - 2)};
        box(PieceRole::Prop, {ch.x, h + 0.4f, ch.y}, {ch.x + 0.9f, h + 2.8f, ch.y + 0.9f}, Surface::Plain, shade(wall, 0.6f), false);
        return;
    }
    const int machines = 1 + rng.below(3);
    for (int m = 0; m < machines; ++m) {
        // The inner max() keeps the upper bound above 2.5 on small roofs: a shorter side of 20
        // allows up to 7, while one of 6 would give 2.1 and is raised to 3.
        const float w = rng.range(2.5f, std::max(3.0f, std::min(roofRect.size().x, roofRect.size().y) * 0.35f));
        const float dd = rng.range(2.5f, w + 1);
        // On a roof too small for the machine the upper bound would fall below the lower one;
        // max() then leaves a range of 0.1 instead.
        const Vec2 at{rng.range(roofRect.min.x + 1, std::max(roofRect.min.x + 1.1f, roofRect.max.x - w - 1)),
                      rng.range(roofRect.min.y + 1, std::max(roofRect.min.y + 1.1f, roofRect.max.y - dd - 1))};
        // One draw per statement: the order of a call's arguments differs between compilers.
        const Color stone = shade(kStone, rng.range(0.7f, 1.1f));
        const float machineTop = h + rng.range(1.5f, 4.0f);
        box(PieceRole::Building, {at.x, h, at.y}, {at.x + w, machineTop, at.y + dd}, Surface::Plain, stone, false);
    }
    // The mast stands in the middle of `roofRect`, which is the narrower upper part on a tower
    // with a setback.
    if (rng.chance(district.kind == DistrictKind::Towers ? 0.45f : 0.15f)) {
        const Vec2 c = roofRect.center();
        const float mast = district.kind == DistrictKind::Towers ? rng.range(8, 26) : rng.range(4, 9);
        box(PieceRole::Prop, {c.x - 0.2f, h, c.y - 0.2f}, {c.x + 0.2f, h + mast, c.y + 0.2f}, Surface::Plain, kPole, false);
        box(PieceRole::Prop, {c.x - 0.35f, h + mast, c.y - 0.35f}, {c.x + 0.35f, h + mast + 0.7f, c.y + 0.35f}, Surface::Emissive,
            Color{1, 0.2f, 0.15f, 1}, false);
    }
    (void)top;
}

void Planner::makeLots() {
    for (const OpenLot& lot : d_.lots) {
        // Raised 1.5 cm above the block's ground, and so also above a park's paths at 1 cm, to
        // keep the faces from lying in the same plane.
        flat(PieceRole::Ground, lot.area, kInnerY + 0.015f, Surface::Road, kYardAsphalt);
        // Parking bay lines along the closed sides, and a fence there.
        const GroundRect a = lot.area;
        if (lot.fence <= 0) continue;
        // `h` is used as the height of the fence's top above y = 0, not above the lot. The four
        // strips lie inside the lot's edges; south and north are the low and high z sides, west
        // and east the low and high x sides.
        const float t = 0.2f, h = lot.fence;
        if (lot.open != Side::South) box(PieceRole::Prop, {a.min.x, kInnerY, a.min.y}, {a.max.x, h, a.min.y + t}, Surface::Plain, kPole, true);
        if (lot.open != Side::North) box(PieceRole::Prop, {a.min.x, kInnerY, a.max.y - t}, {a.max.x, h, a.max.y}, Surface::Plain, kPole, true);
        if (lot.open != Side::West) box(PieceRole::Prop, {a.min.x, kInnerY, a.min.y}, {a.min.x + t, h, a.max.y}, Surface::Plain, kPole, true);
        if (lot.open != Side::East) box(PieceRole::Prop, {a.max.x - t, kInnerY, a.min.y}, {a.max.x, h, a.max.y}, Surface::Plain, kPole, true);
    }
}

// Uses no random draws: the shapes follow from position, height and colour alone. Each landmark is
// also recorded as a building with district -1, whichever block it stands in.
void Planner::makeLandmarks() {
    for (const Landmark& l : d_.landmarks) {
        const Vec2 p = l.at;
        const Color c = l.color;
        GroundRect foot{p - Vec2(5), p + Vec2(5)};
        switch (l.kind) {
            case LandmarkKind::Spire: {
                // Four tapering tiers, a crown and a mast with a beacon.
                float y = kInnerY, half = 22;
                // The tiers share 80% of the height and each adds a ledge of 1. At a height of 200
                // a tier is 40, the four end 164 above the ground, and the mast fills the rest up
                // to 200. The mast has a positive length only for heights over 20.
                const float tier = l.height * 0.8f / 4.0f;
                // Taken before the loop shrinks `half`, so the footprint is that of the widest
                // tier, 44 by 44.
                foot = {p - Vec2(half), p + Vec2(half)};
                for (int k = 0; k < 4; ++k) {
                    box(PieceRole::Building, {p.x - half, y, p.y - half}, {p.x + half, y + tier, p.y + half}, Surface::Glass,
                        shade(c, 1.0f - 0.05f * static_cast<float>(k)), true, Surface::Plain, shade(c, 0.7f));
                    box(PieceRole::Building, {p.x - half - 0.6f, y + tier, p.y - half - 0.6f},
                        {p.x + half + 0.6f, y + tier + 1, p.y + half + 0.6f}, Surface::Plain, shade(c, 0.6f), true);
                    y += tier + 1;
                    // The half widths run 22, 17.2, 13.4 and 10.4 from the bottom tier up.
                    half *= 0.78f;
                }
                box(PieceRole::Building, {p.x - 1, y, p.y - 1}, {p.x + 1, kInnerY + l.height, p.y + 1}, Surface::Plain, kPole, true);
                box(PieceRole::Prop, {p.x - 1.2f, kInnerY + l.height, p.y - 1.2f}, {p.x + 1.2f, kInnerY + l.height + 2, p.y + 1.2f},
                    Surface::Emissive, Color{1, 0.25f, 0.2f, 1}, false);
                break;
            }
            case LandmarkKind::Obelisk:
                box(PieceRole::Building, {p.x - 6, 0, p.y - 6}, {p.x + 6, 2, p.y + 6}, Surface::Plain, kStone, true);
                box(PieceRole::Building, {p.x - 2.2f, 2, p.y - 2.2f}, {p.x + 2.2f, l.height, p.y + 2.2f}, Surface::Plain, c, true);
                // The cap stands on top of `l.height`, so the drawn obelisk ends 2.5 above the
                // recorded height.
                box(PieceRole::Building, {p.x - 1.2f, l.height, p.y - 1.2f}, {p.x + 1.2f, l.height + 2.5f, p.y + 1.2f},
                    Surface::Plain, shade(c, 1.1f), true);
                break;
            case LandmarkKind::Arch: {
                // A height of 50 gives a span of 40 and legs 8 thick, so the passage is 24 wide;
                // the beam then lies on top, from 50 to 58.
                const float w = l.height * 0.8f, leg = l.height * 0.16f;
                box(PieceRole::Building, {p.x - w * 0.5f, 0, p.y - leg * 0.5f}, {p.x - w * 0.5f + leg, l.height, p.y + leg * 0.5f},
                    Surface::Plain, c, true);
                box(PieceRole::Building, {p.x + w * 0.5f - leg, 0, p.y - leg * 0.5f}, {p.x + w * 0.5f, l.height, p.y + leg * 0.5f},
                    Surface::Plain, c, true);
                box(PieceRole::Building, {p.x - w * 0.5f - 1, l.height, p.y - leg * 0.5f - 0.5f},
                    {p.x + w * 0.5f + 1, l.height + leg, p.y + leg * 0.5f + 0.5f}, Surface::Plain, shade(c, 0.9f), true);
                // Covers both legs and the open passage between them, but not the beam's overhang.
                foot = {{p.x - w * 0.5f, p.y - leg * 0.5f}, {p.x + w * 0.5f, p.y + leg * 0.5f}};
                break;
            }
        }
        c_.buildings.push_back({foot, l.height, -1, true});
    }
}

}  // namespace sky::city_planner
