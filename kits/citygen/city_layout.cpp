#include "kits/citygen/city_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/random.h"

namespace sky {

namespace {

constexpr float kKerb = 0.15f;      // sidewalk height
constexpr float kRoadY = 0.02f;     // asphalt, just above the ground
constexpr float kMarkY = 0.035f;    // paint on the asphalt
constexpr float kInnerY = 0.16f;    // block ground, level with the sidewalk
constexpr float kSeaY = -0.8f;      // water surface
constexpr float kSeaFloor = -3.0f;

const Color kAsphalt{0.23f, 0.23f, 0.25f, 1};
const Color kYardAsphalt{0.3f, 0.29f, 0.28f, 1};
const Color kWhitePaint{0.92f, 0.92f, 0.88f, 1};
const Color kYellowPaint{0.95f, 0.78f, 0.2f, 1};
const Color kPavement{0.68f, 0.67f, 0.64f, 1};
const Color kPlazaStone{0.78f, 0.74f, 0.66f, 1};
const Color kLawn{0.32f, 0.55f, 0.24f, 1};
const Color kWater{0.16f, 0.36f, 0.52f, 1};
const Color kStone{0.55f, 0.53f, 0.5f, 1};
const Color kPole{0.2f, 0.21f, 0.23f, 1};
const Color kLampLight{1.0f, 0.9f, 0.65f, 1};
const Color kBark{0.35f, 0.25f, 0.16f, 1};
const Color kLeaves{0.2f, 0.45f, 0.18f, 1};
const Color kWood{0.5f, 0.34f, 0.2f, 1};
const Color kRoof{0.3f, 0.3f, 0.32f, 1};
const Color kWindowGlass{0.15f, 0.2f, 0.26f, 1};

Color shade(Color c, float f) { return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), 1}; }

// Lays one city out; each step adds its pieces in a fixed order.
class Planner {
public:
    explicit Planner(CityLayout& out) : c_(out), d_(out.description) {}

    void run() {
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

private:
    // ---- pieces --------------------------------------------------------------------------------
    void add(PieceRole role, const CityPiece& p) {
        c_.pieces.push_back(p);
        c_.roles.push_back(role);
    }
    void flat(PieceRole role, GroundRect r, float y, Surface s, Color color) {
        CityPiece p;
        p.min = {r.min.x, y, r.min.y};
        p.max = {r.max.x, y, r.max.y};
        p.surface = s;
        p.color = color;
        p.flat = true;
        add(role, p);
    }
    void box(PieceRole role, Vec3 lo, Vec3 hi, Surface s, Color color, bool solid, Surface top, Color topColor) {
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
    void box(PieceRole role, Vec3 lo, Vec3 hi, Surface s, Color color, bool solid) {
        box(role, lo, hi, s, color, solid, s, color);
    }
    void collider(Vec3 lo, Vec3 hi) {
        CityPiece p;
        p.min = lo;
        p.max = hi;
        p.solid = true;
        p.drawn = false;
        add(PieceRole::Ground, p);
    }

    // The collider of a building's body: its footprint from the ground to `top`, grown by `outset`
    // (a ledge round it). Cornices, shop fronts and roof machines are drawn only.
    void solidBody(GroundRect foot, float top, float outset) {
        collider({foot.min.x - outset, 0, foot.min.y - outset}, {foot.max.x + outset, top, foot.max.y + outset});
        c_.roles.back() = PieceRole::Building;
    }

    // ---- the grid ------------------------------------------------------------------------------
    bool isAvenue(size_t line) const {
        const auto every = static_cast<size_t>(std::max(1, d_.avenueEvery));
        return every == 1 || line % every == every / 2;
    }

    // Road centre lines across [lo, hi]: a promenade of sidewalk width at each edge, roads on both
    // sides, blocks of random size between, stretched together to fill the span exactly.
    void placeLines(std::vector<float>& centres, std::vector<float>& widths, float lo, float hi, std::uint64_t key) {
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

    GroundRect blockArea(size_t i, size_t j) const {
        return {{c_.columns[i] + c_.columnWidths[i] * 0.5f, c_.rows[j] + c_.rowWidths[j] * 0.5f},
                {c_.columns[i + 1] - c_.columnWidths[i + 1] * 0.5f, c_.rows[j + 1] - c_.rowWidths[j + 1] * 0.5f}};
    }
    size_t blockIndex(size_t i, size_t j) const { return j * (c_.columns.size() - 1) + i; }

    void makeBlocks() {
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

    void checkLots() {
        for (const OpenLot& lot : d_.lots) {
            bool inside = false;
            for (const CityBlock& b : c_.blocks) inside = inside || lot.area.within(b.inner);
            if (!inside) c_.problems.push_back("lot \"" + lot.name + "\" does not lie inside one block");
        }
    }

    bool inLot(GroundRect r) const {
        for (const OpenLot& lot : d_.lots)
            if (lot.area.overlaps(r)) return true;
        return false;
    }
    bool nearLandmark(const CityBlock& b) const {
        for (const Landmark& l : d_.landmarks)
            if (b.area.contains(l.at)) return true;
        return false;
    }

    // ---- roads ---------------------------------------------------------------------------------
    GroundRect crossing(size_t i, size_t j) const {
        const float hx = c_.columnWidths[i] * 0.5f, hz = c_.rowWidths[j] * 0.5f;
        return {{c_.columns[i] - hx, c_.rows[j] - hz}, {c_.columns[i] + hx, c_.rows[j] + hz}};
    }
    int node(size_t i, size_t j) const { return static_cast<int>(j * c_.columns.size() + i); }

    void makeIntersections() {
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
    void segment(const RoadClass& road, int a, int b, bool alongZ, float centre, float from, float to) {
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
    void markings(const RoadClass& road, bool alongZ, float centre, float from, float to) {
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

    void makeRoads() {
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

    // ---- sidewalks -----------------------------------------------------------------------------
    void makeSidewalks() {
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

    // ---- blocks --------------------------------------------------------------------------------
    void fillBlock(size_t index) {
        const CityBlock& b = c_.blocks[index];
        const District& district = d_.districts[static_cast<size_t>(b.district)];
        Random rng = Random::forKeys(d_.seed, 10, static_cast<std::uint64_t>(b.column), static_cast<std::uint64_t>(b.row));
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
    void lots(const CityBlock& b, const District& district, Random& rng, float gapLo, float gapHi) {
        const GroundRect in = b.inner;
        const bool alongX = in.size().x >= in.size().y;
        const float length = alongX ? in.size().x : in.size().y;
        const float depth = alongX ? in.size().y : in.size().x;
        const float minDepth = district.kind == DistrictKind::Houses ? 20.0f : 28.0f;
        const int rowsHere = depth >= 2 * minDepth ? 2 : 1;
        for (int r = 0; r < rowsHere; ++r) {
            float cursor = 0;
            while (length - cursor > district.lot.x * 0.5f) {
                float w = rng.range(district.lot.x, district.lot.y);
                if (length - cursor - w < district.lot.x * 0.7f) w = length - cursor;
                const float d0 = depth * static_cast<float>(r) / static_cast<float>(rowsHere);
                const float d1 = depth * static_cast<float>(r + 1) / static_cast<float>(rowsHere);
                GroundRect lot = alongX ? GroundRect{{in.min.x + cursor, in.min.y + d0}, {in.min.x + cursor + w, in.min.y + d1}}
                                        : GroundRect{{in.min.x + d0, in.min.y + cursor}, {in.min.x + d1, in.min.y + cursor + w}};
                cursor += w;
                const float gap = rng.range(gapLo, gapHi);
                GroundRect foot = lot.inset(gap);
                if (foot.size().x < 6 || foot.size().y < 6 || inLot(lot)) continue;
                building(foot, b, district, rng);
            }
        }
    }

    void building(GroundRect foot, const CityBlock& b, const District& district, Random& rng) {
        const Color base = district.palette[static_cast<size_t>(rng.below(static_cast<int>(district.palette.size())))];
        const Color wall = shade(base, rng.range(0.85f, 1.12f));
        float h = rng.range(district.height.x, district.height.y);
        if (district.kind == DistrictKind::Towers) {
            // Taller towards the district's heart.
            const Vec2 half = district.area.size() * 0.5f;
            const Vec2 off = glm::abs(foot.center() - district.area.center()) / glm::max(half, Vec2(1, 1));
            const float nearness = 1.0f - std::clamp(std::max(off.x, off.y), 0.0f, 1.0f);
            const float u = rng.unit();
            h = district.height.x + (district.height.y - district.height.x) * u * u * (0.35f + 0.65f * nearness) +
                20.0f * nearness * rng.unit();
            h = std::min(h, district.height.y);
        }
        c_.buildings.push_back({foot, h, b.district, false});
        const float base0 = kInnerY - 0.01f;
        const bool glass = district.kind == DistrictKind::Towers && rng.chance(0.35f);
        const Surface walls = glass ? Surface::Glass : Surface::Facade;
        const Color roof = shade(kRoof, rng.range(0.8f, 1.2f));
        float top = h;
        GroundRect roofRect = foot;
        if (district.kind == DistrictKind::Towers && h > 90 && rng.chance(0.65f)) {
            // A setback: the lower part with a ledge round it, a narrower upper part.
            const float lower = h * rng.range(0.45f, 0.7f);
            box(PieceRole::Building, {foot.min.x, base0, foot.min.y}, {foot.max.x, lower, foot.max.y}, walls, wall, false,
                Surface::Plain, roof);
            box(PieceRole::Building, {foot.min.x - 0.6f, lower, foot.min.y - 0.6f}, {foot.max.x + 0.6f, lower + 0.8f, foot.max.y + 0.6f},
                Surface::Plain, shade(wall, 0.7f), false);
            solidBody(foot, lower + 0.8f, 0.6f);
            const float inset = std::min(foot.size().x, foot.size().y) * rng.range(0.12f, 0.25f);
            roofRect = foot.inset(inset);
            box(PieceRole::Building, {roofRect.min.x, lower + 0.8f, roofRect.min.y}, {roofRect.max.x, h, roofRect.max.y}, walls,
                shade(wall, 1.05f), true, Surface::Plain, roof);
        } else {
            box(PieceRole::Building, {foot.min.x, base0, foot.min.y}, {foot.max.x, h, foot.max.y}, walls, wall, false,
                Surface::Plain, roof);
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
            const GroundRect ridge = foot.inset(std::min(foot.size().x, foot.size().y) * 0.25f);
            const Color tiles = rng.chance(0.5f) ? Color{0.55f, 0.25f, 0.18f, 1} : Color{0.3f, 0.3f, 0.34f, 1};
            box(PieceRole::Building, {foot.min.x - 0.3f, h, foot.min.y - 0.3f}, {foot.max.x + 0.3f, h + 0.4f, foot.max.y + 0.3f},
                Surface::Plain, tiles, false);
            box(PieceRole::Building, {ridge.min.x, h + 0.4f, ridge.min.y}, {ridge.max.x, h + 1.8f, ridge.max.y}, Surface::Plain,
                shade(tiles, 0.9f), true);
            const Vec2 ch{rng.range(foot.min.x + 1, foot.max.x - 2), rng.range(foot.min.y + 1, foot.max.y - 2)};
            box(PieceRole::Prop, {ch.x, h + 0.4f, ch.y}, {ch.x + 0.9f, h + 2.8f, ch.y + 0.9f}, Surface::Plain, shade(wall, 0.6f), false);
            return;
        }
        const int machines = 1 + rng.below(3);
        for (int m = 0; m < machines; ++m) {
            const float w = rng.range(2.5f, std::max(3.0f, std::min(roofRect.size().x, roofRect.size().y) * 0.35f));
            const float dd = rng.range(2.5f, w + 1);
            const Vec2 at{rng.range(roofRect.min.x + 1, std::max(roofRect.min.x + 1.1f, roofRect.max.x - w - 1)),
                          rng.range(roofRect.min.y + 1, std::max(roofRect.min.y + 1.1f, roofRect.max.y - dd - 1))};
            // One draw per statement: the order of a call's arguments differs between compilers.
            const Color stone = shade(kStone, rng.range(0.7f, 1.1f));
            const float machineTop = h + rng.range(1.5f, 4.0f);
            box(PieceRole::Building, {at.x, h, at.y}, {at.x + w, machineTop, at.y + dd}, Surface::Plain, stone, false);
        }
        if (rng.chance(district.kind == DistrictKind::Towers ? 0.45f : 0.15f)) {
            const Vec2 c = roofRect.center();
            const float mast = district.kind == DistrictKind::Towers ? rng.range(8, 26) : rng.range(4, 9);
            box(PieceRole::Prop, {c.x - 0.2f, h, c.y - 0.2f}, {c.x + 0.2f, h + mast, c.y + 0.2f}, Surface::Plain, kPole, false);
            box(PieceRole::Prop, {c.x - 0.35f, h + mast, c.y - 0.35f}, {c.x + 0.35f, h + mast + 0.7f, c.y + 0.35f}, Surface::Emissive,
                Color{1, 0.2f, 0.15f, 1}, false);
        }
        (void)top;
    }

    // ---- props ---------------------------------------------------------------------------------
    void lamp(Vec2 at, Vec2 toRoad) {
        box(PieceRole::Prop, {at.x - 0.12f, kKerb, at.y - 0.12f}, {at.x + 0.12f, 6.5f, at.y + 0.12f}, Surface::Plain, kPole, false);
        const Vec2 head = at + toRoad * 1.2f;
        box(PieceRole::Prop, {std::min(at.x, head.x) - 0.08f, 6.4f, std::min(at.y, head.y) - 0.08f},
            {std::max(at.x, head.x) + 0.08f, 6.55f, std::max(at.y, head.y) + 0.08f}, Surface::Plain, kPole, false);
        box(PieceRole::Prop, {head.x - 0.3f, 6.15f, head.y - 0.3f}, {head.x + 0.3f, 6.4f, head.y + 0.3f}, Surface::Emissive,
            kLampLight, false);
    }
    // `solid`: the trunk gets a collider (trees in parks and squares; the thin trunks along the
    // kerbs are street furniture, like the lamps, and have none).
    void tree(Vec2 at, float y, Random& rng, bool solid = true) {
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
    void bench(Vec2 at, bool alongX, Vec2 facing) {
        const Vec2 half = alongX ? Vec2(0.9f, 0.3f) : Vec2(0.3f, 0.9f);
        box(PieceRole::Prop, {at.x - half.x, kKerb + 0.35f, at.y - half.y}, {at.x + half.x, kKerb + 0.48f, at.y + half.y},
            Surface::Plain, kWood, false);
        c_.benches.push_back({{at.x, kKerb + 0.48f, at.y}, std::atan2(facing.x, facing.y) * 57.29578f});
        box(PieceRole::Prop, {at.x - half.x + 0.1f, kKerb, at.y - half.y + 0.1f}, {at.x + half.x - 0.1f, kKerb + 0.35f, at.y + half.y - 0.1f},
            Surface::Plain, kPole, false);
    }
    // A car at the kerb in the direction `toRoad` from the block, facing the way the lane next to it
    // runs (traffic keeps to the right, so the kerb is on the driver's right).
    void parkedCar(Vec2 at, Vec2 toRoad, Random& rng) {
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
    void streetProps(const CityBlock& b, const District& district, Random& rng, bool leafy) {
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

    void park(const CityBlock& b, Random& rng) {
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

    void plaza(const CityBlock& b, Random& rng) {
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
    void yard(const CityBlock& b, Random& rng) {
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

    // ---- lots, landmarks, edges ----------------------------------------------------------------
    void makeLots() {
        for (const OpenLot& lot : d_.lots) {
            flat(PieceRole::Ground, lot.area, kInnerY + 0.015f, Surface::Road, kYardAsphalt);
            // Parking bay lines along the closed sides, and a fence there.
            const GroundRect a = lot.area;
            if (lot.fence <= 0) continue;
            const float t = 0.2f, h = lot.fence;
            if (lot.open != Side::South) box(PieceRole::Prop, {a.min.x, kInnerY, a.min.y}, {a.max.x, h, a.min.y + t}, Surface::Plain, kPole, true);
            if (lot.open != Side::North) box(PieceRole::Prop, {a.min.x, kInnerY, a.max.y - t}, {a.max.x, h, a.max.y}, Surface::Plain, kPole, true);
            if (lot.open != Side::West) box(PieceRole::Prop, {a.min.x, kInnerY, a.min.y}, {a.min.x + t, h, a.max.y}, Surface::Plain, kPole, true);
            if (lot.open != Side::East) box(PieceRole::Prop, {a.max.x - t, kInnerY, a.min.y}, {a.max.x, h, a.max.y}, Surface::Plain, kPole, true);
        }
    }

    void makeLandmarks() {
        for (const Landmark& l : d_.landmarks) {
            const Vec2 p = l.at;
            const Color c = l.color;
            GroundRect foot{p - Vec2(5), p + Vec2(5)};
            switch (l.kind) {
                case LandmarkKind::Spire: {
                    // Four tapering tiers, a crown and a mast with a beacon.
                    float y = kInnerY, half = 22;
                    const float tier = l.height * 0.8f / 4.0f;
                    foot = {p - Vec2(half), p + Vec2(half)};
                    for (int k = 0; k < 4; ++k) {
                        box(PieceRole::Building, {p.x - half, y, p.y - half}, {p.x + half, y + tier, p.y + half}, Surface::Glass,
                            shade(c, 1.0f - 0.05f * static_cast<float>(k)), true, Surface::Plain, shade(c, 0.7f));
                        box(PieceRole::Building, {p.x - half - 0.6f, y + tier, p.y - half - 0.6f},
                            {p.x + half + 0.6f, y + tier + 1, p.y + half + 0.6f}, Surface::Plain, shade(c, 0.6f), true);
                        y += tier + 1;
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
                    box(PieceRole::Building, {p.x - 1.2f, l.height, p.y - 1.2f}, {p.x + 1.2f, l.height + 2.5f, p.y + 1.2f},
                        Surface::Plain, shade(c, 1.1f), true);
                    break;
                case LandmarkKind::Arch: {
                    const float w = l.height * 0.8f, leg = l.height * 0.16f;
                    box(PieceRole::Building, {p.x - w * 0.5f, 0, p.y - leg * 0.5f}, {p.x - w * 0.5f + leg, l.height, p.y + leg * 0.5f},
                        Surface::Plain, c, true);
                    box(PieceRole::Building, {p.x + w * 0.5f - leg, 0, p.y - leg * 0.5f}, {p.x + w * 0.5f, l.height, p.y + leg * 0.5f},
                        Surface::Plain, c, true);
                    box(PieceRole::Building, {p.x - w * 0.5f - 1, l.height, p.y - leg * 0.5f - 0.5f},
                        {p.x + w * 0.5f + 1, l.height + leg, p.y + leg * 0.5f + 0.5f}, Surface::Plain, shade(c, 0.9f), true);
                    foot = {{p.x - w * 0.5f, p.y - leg * 0.5f}, {p.x + w * 0.5f, p.y + leg * 0.5f}};
                    break;
                }
            }
            c_.buildings.push_back({foot, l.height, -1, true});
        }
    }

    // The land stands on a solid ground slab; round it a quay with a sea wall, then the sea over a
    // solid floor, then a wall at the world's edge that nobody climbs or flies over.
    void makeEdges() {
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

    CityLayout& c_;
    const CityDescription& d_;
};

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

int CityLayout::districtAt(Vec3 position) const {
    for (const CityBlock& b : blocks)
        if (b.area.contains({position.x, position.z})) return b.district;
    return -1;
}

CityLayout buildCityLayout(const CityDescription& description) {
    CityLayout layout;
    layout.description = description;
    Planner(layout).run();
    return layout;
}

}  // namespace sky
