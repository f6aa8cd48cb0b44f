/*
 * Builds a city layout by running a planner's steps in a fixed order over one shared CityLayout,
 * then offers queries on the result. Steps append to that layout and later ones read what is
 * there, so blocks need the grid lines and building lots need the blocks. Pieces go in through
 * add(), which pushes a piece and its role together so that both vectors keep the same indices.
 */
#include "kits/citygen/city_layout.h"

#include <cmath>

#include "kits/citygen/internal/city_planner.h"

namespace sky {

namespace city_planner {

// checkLots() and fillBlock() read the blocks, and the street props read the road widths, so the
// grid and makeBlocks() come first. The order also fixes the order of the pieces, which hash()
// depends on.
void Planner::run() {
    placeLines(c_.columns, c_.columnWidths, d_.land.min.x, d_.land.max.x, 1);
    placeLines(c_.rows, c_.rowWidths, d_.land.min.y, d_.land.max.y, 2);
    makeBlocks();
    checkLots();
    makeIntersections();
    makeRoads();
    makeSidewalks();
    for (size_t b = 0; b < c_.blocks.size(); ++b) fillBlock(b);
    makeLots();
    makeLandmarks();
    makeEdges();
    c_.network.connectLanes();
}

void Planner::add(PieceRole role, const CityPiece& p) {
    c_.pieces.push_back(p);
    c_.roles.push_back(role);
}

void Planner::flat(PieceRole role, GroundRect r, float y, Surface s, Color color) {
    CityPiece p;
    p.min = {r.min.x, y, r.min.y};
    p.max = {r.max.x, y, r.max.y};
    p.surface = s;
    p.color = color;
    p.flat = true;
    add(role, p);
}

void Planner::box(PieceRole role, Vec3 lo, Vec3 hi, Surface s, Color color, bool solid, Surface top, Color topColor) {
    CityPiece p;
    p.min = lo;
    p.max = hi;
    p.surface = s;
    p.color = color;
    p.top = top;
    p.topColor = topColor;
    p.solid = solid;
    add(role, p);
}

void Planner::box(PieceRole role, Vec3 lo, Vec3 hi, Surface s, Color color, bool solid) {
    box(role, lo, hi, s, color, solid, s, color);
}

// The piece is filed as Ground; a caller wanting another role overwrites `roles.back()` before
// anything else is added.
void Planner::collider(Vec3 lo, Vec3 hi) {
    CityPiece p;
    p.min = lo;
    p.max = hi;
    p.solid = true;
    p.drawn = false;
    add(PieceRole::Ground, p);
}

// The collider of a building's body: its footprint from the ground to `top`, grown by `outset`
// (a ledge round it). Cornices, shop fronts and roof machines are drawn only.
void Planner::solidBody(GroundRect foot, float top, float outset) {
    collider({foot.min.x - outset, 0, foot.min.y - outset}, {foot.max.x + outset, top, foot.max.y + outset});
    c_.roles.back() = PieceRole::Building;
}

}  // namespace city_planner

namespace {

// FNV-1a over the eight bytes of `v`, lowest first. Shifting rather than reading memory gives the
// same result on either byte order.
std::uint64_t fnv(std::uint64_t h, std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xFF;
        h *= 0x100000001B3ull;
    }
    return h;
}
std::int64_t cm(float v) { return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 100.0)); }
std::uint64_t fnv(std::uint64_t h, Vec3 v) { return fnv(fnv(fnv(h, cm(v.x)), cm(v.y)), cm(v.z)); }
std::uint64_t fnv(std::uint64_t h, Color c) { return fnv(fnv(fnv(h, std::lround(c.r * 255)), std::lround(c.g * 255)), std::lround(c.b * 255)); }

}  // namespace

std::uint64_t CityLayout::hash() const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const CityPiece& p : pieces) {
        h = fnv(fnv(fnv(h, p.min), p.max), p.color);
        // Packs the enums and flags into separate bits: a drawn, solid box that is not flat adds
        // 2^17 + 2^18 = 393216 to its surface bits.
        h = fnv(h, static_cast<std::int64_t>(p.surface) | static_cast<std::int64_t>(p.top) << 8 |
                       static_cast<std::int64_t>(p.flat) << 16 | static_cast<std::int64_t>(p.solid) << 17 |
                       static_cast<std::int64_t>(p.drawn) << 18);
    }
    for (const CityBench& b : benches) h = fnv(fnv(h, b.seat), cm(b.heading));
    for (const CityParkedCar& car : parkedCars) h = fnv(fnv(fnv(fnv(h, car.position), cm(car.heading)), car.paint), car.variety);
    for (const Lane& l : network.lanes()) h = fnv(fnv(fnv(h, l.start), l.end), cm(l.speed));
    for (size_t i = 0; i < network.lanes().size(); ++i)
        for (int n : network.nextLanes(static_cast<int>(i))) h = fnv(h, n);
    for (const auto& line : network.sidewalks())
        for (Vec3 p : line) h = fnv(h, p);
    return h;
}

// Ground rectangles hold world z in their y, hence `position.z` as the second coordinate. Height
// is ignored.
int CityLayout::districtAt(Vec3 position) const {
    for (const CityBlock& b : blocks)
        if (b.area.contains({position.x, position.z})) return b.district;
    return -1;
}

CityLayout buildCityLayout(const CityDescription& description) {
    // The planner is handed only the layout, so the description must be stored in it before the
    // planner is made.
    CityLayout layout;
    layout.description = description;
    city_planner::Planner(layout).run();
    return layout;
}

}  // namespace sky
