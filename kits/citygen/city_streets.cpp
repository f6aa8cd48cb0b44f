// The street grid: road centre lines, blocks, intersections, carriageways with their lanes and
// paint, the sidewalks and their walks, and the land's edge with the sea round it.
#include "kits/citygen/internal/city_planner.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sky::city_planner {

bool Planner::isAvenue(size_t line) const {
    const auto every = static_cast<size_t>(std::max(1, d_.avenueEvery));
    return every == 1 || line % every == every / 2;
}

// Road centre lines across [lo, hi]: a promenade of sidewalk width at each edge, roads on both
// sides, blocks of random size between, stretched together to fill the span exactly.
void Planner::placeLines(std::vector<float>& centres, std::vector<float>& widths, float lo, float hi, std::uint64_t key) {
    Random rng = Random::forKeys(d_.seed, key);
    const float span = hi - lo - 2 * d_.sidewalk;
    const float mean = (d_.block.x + d_.block.y) * 0.5f + d_.street.width();
    const int blocks = std::max(1, static_cast<int>(std::lround(span / mean)));
    std::vector<float> sizes;
    float roadTotal = 0;
    for (int i = 0; i <= blocks; ++i) {
        widths.push_back(isAvenue(static_cast<size_t>(i)) ? d_.avenue.width() : d_.street.width());
        roadTotal += widths.back();
    }
    float sizeTotal = 0;
    for (int i = 0; i < blocks; ++i) {
        sizes.push_back(rng.range(d_.block.x, d_.block.y));
        sizeTotal += sizes.back();
    }
    const float stretch = (span - roadTotal) / sizeTotal;
    float cursor = lo + d_.sidewalk;
    for (int i = 0; i <= blocks; ++i) {
        centres.push_back(cursor + widths[static_cast<size_t>(i)] * 0.5f);
        cursor += widths[static_cast<size_t>(i)];
        if (i < blocks) cursor += sizes[static_cast<size_t>(i)] * stretch;
    }
}

GroundRect Planner::blockArea(size_t i, size_t j) const {
    return {{c_.columns[i] + c_.columnWidths[i] * 0.5f, c_.rows[j] + c_.rowWidths[j] * 0.5f},
            {c_.columns[i + 1] - c_.columnWidths[i + 1] * 0.5f, c_.rows[j + 1] - c_.rowWidths[j + 1] * 0.5f}};
}

void Planner::makeBlocks() {
    for (size_t j = 0; j + 1 < c_.rows.size(); ++j)
        for (size_t i = 0; i + 1 < c_.columns.size(); ++i) {
            CityBlock b;
            b.area = blockArea(i, j);
            b.inner = b.area.inset(d_.sidewalk);
            b.column = static_cast<int>(i);
            b.row = static_cast<int>(j);
            b.district = static_cast<int>(d_.districts.size()) - 1;
            for (size_t k = 0; k < d_.districts.size(); ++k)
                if (d_.districts[k].area.contains(b.area.center())) {
                    b.district = static_cast<int>(k);
                    break;
                }
            c_.blocks.push_back(b);
        }
}

GroundRect Planner::crossing(size_t i, size_t j) const {
    const float hx = c_.columnWidths[i] * 0.5f, hz = c_.rowWidths[j] * 0.5f;
    return {{c_.columns[i] - hx, c_.rows[j] - hz}, {c_.columns[i] + hx, c_.rows[j] + hz}};
}

int Planner::node(size_t i, size_t j) const { return static_cast<int>(j * c_.columns.size() + i); }

void Planner::makeIntersections() {
    for (size_t j = 0; j < c_.rows.size(); ++j)
        for (size_t i = 0; i < c_.columns.size(); ++i) {
            const GroundRect r = crossing(i, j);
            c_.network.addIntersection({c_.columns[i], kRoadY, c_.rows[j]}, r);
            c_.roads.push_back(r);
            flat(PieceRole::Street, r, kRoadY, Surface::Road, kAsphalt);
        }
}

// One road segment from intersection a to b along `along` (unit x or z), centred at `centre`
// across, its carriageway from `from` to `to` along.
void Planner::segment(const RoadClass& road, int a, int b, bool alongZ, float centre, float from, float to) {
    const float half = road.width() * 0.5f;
    GroundRect r = alongZ ? GroundRect{{centre - half, from}, {centre + half, to}}
                          : GroundRect{{from, centre - half}, {to, centre + half}};
    c_.roads.push_back(r);
    flat(PieceRole::Street, r, kRoadY, Surface::Road, kAsphalt);
    const int roadId = static_cast<int>(c_.roads.size()) - 1;
    // Lanes: a to b on the right of the centre line, b to a on the left.
    const Vec3 dir = alongZ ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    const Vec3 right{dir.z, 0, -dir.x};
    const auto at = [&](float alongPos, float across) {
        Vec3 p = alongZ ? Vec3(centre, kRoadY, alongPos) : Vec3(alongPos, kRoadY, centre);
        return p + right * across;
    };
    for (int k = 0; k < road.lanes; ++k) {
        const float off = road.median * 0.5f + (static_cast<float>(k) + 0.5f) * road.laneWidth;
        Lane forward{a, b, at(from, off), at(to, off), dir, road.speed, road.laneWidth, roadId, k};
        Lane back{b, a, at(to, -off), at(from, -off), -dir, road.speed, road.laneWidth, roadId, k};
        c_.network.addLane(forward);
        c_.network.addLane(back);
    }
    markings(road, alongZ, centre, from, to);
}

// Paint: the centre line (double yellow on a road with a median), dashed lines between lanes
// of one direction, edge lines of the parking strips, stop lines and zebra crossings at both
// ends.
void Planner::markings(const RoadClass& road, bool alongZ, float centre, float from, float to) {
    const auto strip = [&](float acrossLo, float acrossHi, float alongLo, float alongHi, Color color) {
        GroundRect r = alongZ ? GroundRect{{centre + acrossLo, alongLo}, {centre + acrossHi, alongHi}}
                              : GroundRect{{alongLo, centre + acrossLo}, {alongHi, centre + acrossHi}};
        flat(PieceRole::Street, r, kMarkY, Surface::Marking, color);
    };
    const float zebra = d_.sidewalk;          // the crossing runs where the sidewalks meet the road
    const float lo = from + zebra + 1.0f, hi = to - zebra - 1.0f;  // painted lines stop at the stop lines
    if (hi <= lo) return;
    if (road.median > 0) {
        strip(-road.median * 0.5f, -road.median * 0.5f + 0.15f, lo, hi, kYellowPaint);
        strip(road.median * 0.5f - 0.15f, road.median * 0.5f, lo, hi, kYellowPaint);
    } else {
        for (float s = lo; s < hi; s += 9.0f) strip(-0.08f, 0.08f, s, std::min(s + 4.0f, hi), kYellowPaint);
    }
    for (int k = 1; k < road.lanes; ++k)
        for (float side : {-1.0f, 1.0f}) {
            const float off = side * (road.median * 0.5f + static_cast<float>(k) * road.laneWidth);
            for (float s = lo; s < hi; s += 9.0f) strip(off - 0.07f, off + 0.07f, s, std::min(s + 3.0f, hi), kWhitePaint);
        }
    const float lanesHalf = road.median * 0.5f + static_cast<float>(road.lanes) * road.laneWidth;
    if (road.parking > 0)
        for (float side : {-1.0f, 1.0f}) strip(side * lanesHalf - 0.06f, side * lanesHalf + 0.06f, lo, hi, kWhitePaint);
    // Stop lines across the lanes coming in, then the zebra stripes across the whole road.
    strip(-lanesHalf, -road.median * 0.5f, lo - 0.9f, lo - 0.5f, kWhitePaint);
    strip(road.median * 0.5f, lanesHalf, hi + 0.5f, hi + 0.9f, kWhitePaint);
    const float half = road.width() * 0.5f;
    for (float x = -half + 0.5f; x + 0.6f <= half; x += 1.2f) {
        strip(x, x + 0.6f, from + 0.5f, from + zebra + 0.3f, kWhitePaint);
        strip(x, x + 0.6f, to - zebra - 0.3f, to - 0.5f, kWhitePaint);
    }
}

void Planner::makeRoads() {
    for (size_t i = 0; i < c_.columns.size(); ++i)
        for (size_t j = 0; j + 1 < c_.rows.size(); ++j) {
            const RoadClass& road = isAvenue(i) ? d_.avenue : d_.street;
            segment(road, node(i, j), node(i, j + 1), true, c_.columns[i], crossing(i, j).max.y,
                    crossing(i, j + 1).min.y);
        }
    for (size_t j = 0; j < c_.rows.size(); ++j)
        for (size_t i = 0; i + 1 < c_.columns.size(); ++i) {
            const RoadClass& road = isAvenue(j) ? d_.avenue : d_.street;
            segment(road, node(i, j), node(i + 1, j), false, c_.rows[j], crossing(i, j).max.x,
                    crossing(i + 1, j).min.x);
        }
}

void Planner::makeSidewalks() {
    const size_t nx = c_.columns.size() - 1;
    std::vector<std::array<int, 4>> corners;  // per block: SW, SE, NE, NW walk points
    for (const CityBlock& b : c_.blocks) {
        const GroundRect a = b.area, in = b.inner;
        const Color kerb = shade(kPavement, 0.92f + 0.06f * static_cast<float>((b.column + b.row) % 2));
        // The kerbed sidewalk round the block; one collider carries the whole block at kerb height.
        box(PieceRole::Street, {a.min.x, 0, a.min.y}, {a.max.x, kKerb, in.min.y}, Surface::Sidewalk, kerb, false);
        box(PieceRole::Street, {a.min.x, 0, in.max.y}, {a.max.x, kKerb, a.max.y}, Surface::Sidewalk, kerb, false);
        box(PieceRole::Street, {a.min.x, 0, in.min.y}, {in.min.x, kKerb, in.max.y}, Surface::Sidewalk, kerb, false);
        box(PieceRole::Street, {in.max.x, 0, in.min.y}, {a.max.x, kKerb, in.max.y}, Surface::Sidewalk, kerb, false);
        collider({a.min.x, 0, a.min.y}, {a.max.x, kKerb, a.max.y});
        const GroundRect mid = a.inset(d_.sidewalk * 0.5f);
        std::array<int, 4> p{c_.network.addWalkPoint({mid.min.x, kKerb, mid.min.y}),
                             c_.network.addWalkPoint({mid.max.x, kKerb, mid.min.y}),
                             c_.network.addWalkPoint({mid.max.x, kKerb, mid.max.y}),
                             c_.network.addWalkPoint({mid.min.x, kKerb, mid.max.y})};
        c_.network.addWalk({p[0], p[1], p[2], p[3]}, true);
        corners.push_back(p);
    }
    // Crossings: between the facing corners of neighbouring blocks, across each road.
    for (size_t b = 0; b < c_.blocks.size(); ++b) {
        const size_t i = static_cast<size_t>(c_.blocks[b].column);
        if (i + 1 < nx) {
            const auto& e = corners[b + 1];
            c_.network.addWalk({corners[b][1], e[0]}, false);  // south ends
            c_.network.addWalk({corners[b][2], e[3]}, false);  // north ends
        }
        if (b + nx < c_.blocks.size()) {
            const auto& n = corners[b + nx];
            c_.network.addWalk({corners[b][3], n[0]}, false);  // west ends
            c_.network.addWalk({corners[b][2], n[1]}, false);  // east ends
        }
    }
}

// The land stands on a solid ground slab; round it a quay with a sea wall, then the sea over a
// solid floor, then a wall at the world's edge that nobody climbs or flies over.
void Planner::makeEdges() {
    const GroundRect land = d_.land, world = d_.world;
    collider({land.min.x, -5, land.min.y}, {land.max.x, 0, land.max.y});
    // The promenade round the land, outside the outer roads.
    const float s = d_.sidewalk;
    box(PieceRole::Street, {land.min.x, 0, land.min.y}, {land.max.x, kKerb, land.min.y + s}, Surface::Sidewalk, kPlazaStone, true);
    box(PieceRole::Street, {land.min.x, 0, land.max.y - s}, {land.max.x, kKerb, land.max.y}, Surface::Sidewalk, kPlazaStone, true);
    box(PieceRole::Street, {land.min.x, 0, land.min.y + s}, {land.min.x + s, kKerb, land.max.y - s}, Surface::Sidewalk, kPlazaStone, true);
    box(PieceRole::Street, {land.max.x - s, 0, land.min.y + s}, {land.max.x, kKerb, land.max.y - s}, Surface::Sidewalk, kPlazaStone, true);
    // Sea wall: a stone parapet on the land's edge and the quay face down to the water.
    const float t = 0.6f, h = 1.2f;
    const Color wall = shade(kStone, 0.9f);
    box(PieceRole::Street, {land.min.x, -3, land.min.y}, {land.max.x, h, land.min.y + t}, Surface::Plain, wall, true);
    box(PieceRole::Street, {land.min.x, -3, land.max.y - t}, {land.max.x, h, land.max.y}, Surface::Plain, wall, true);
    box(PieceRole::Street, {land.min.x, -3, land.min.y}, {land.min.x + t, h, land.max.y}, Surface::Plain, wall, true);
    box(PieceRole::Street, {land.max.x - t, -3, land.min.y}, {land.max.x, h, land.max.y}, Surface::Plain, wall, true);
    // The sea: water surfaces over a floor, in four pieces round the land, split in strips so
    // that every chunk holds its own.
    const GroundRect sea[4] = {{world.min, {world.max.x, land.min.y}},
                               {{world.min.x, land.max.y}, world.max},
                               {{world.min.x, land.min.y}, {land.min.x, land.max.y}},
                               {{land.max.x, land.min.y}, {world.max.x, land.max.y}}};
    for (const GroundRect& r : sea) {
        if (r.size().x <= 0 || r.size().y <= 0) continue;
        for (float x = r.min.x; x < r.max.x; x += d_.chunk)
            for (float z = r.min.y; z < r.max.y; z += d_.chunk)
                flat(PieceRole::Ground, {{x, z}, {std::min(x + d_.chunk, r.max.x), std::min(z + d_.chunk, r.max.y)}}, kSeaY,
                     Surface::Water, kWater);
        collider({r.min.x, kSeaFloor - 5, r.min.y}, {r.max.x, kSeaFloor, r.max.y});
    }
    const float top = 1000, th = 10;
    collider({world.min.x - th, kSeaFloor - 5, world.min.y - th}, {world.max.x + th, top, world.min.y});
    collider({world.min.x - th, kSeaFloor - 5, world.max.y}, {world.max.x + th, top, world.max.y + th});
    collider({world.min.x - th, kSeaFloor - 5, world.min.y}, {world.min.x, top, world.max.y});
    collider({world.max.x, kSeaFloor - 5, world.min.y}, {world.max.x + th, top, world.max.y});
}

}  // namespace sky::city_planner
