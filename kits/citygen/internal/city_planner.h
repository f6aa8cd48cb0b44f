#pragma once
// The city planner: lays one city out from its description, step by step, each step adding its
// pieces in a fixed order. Its work is split by subject: the pieces and the order of the steps
// (city_layout.cpp), the grid, roads, sidewalks and edges (city_streets.cpp), the blocks, building
// lots and landmarks (city_lots.cpp), and the street furniture, parks, plazas and yards
// (city_props.cpp). For the citygen kit alone.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/math/random.h"
#include "kits/citygen/city_layout.h"

namespace sky::city_planner {

inline constexpr float kKerb = 0.15f;      // sidewalk height
inline constexpr float kRoadY = 0.02f;     // asphalt, just above the ground
inline constexpr float kMarkY = 0.035f;    // paint on the asphalt
inline constexpr float kInnerY = 0.16f;    // block ground, level with the sidewalk
inline constexpr float kSeaY = -0.8f;      // water surface
inline constexpr float kSeaFloor = -3.0f;

inline const Color kAsphalt{0.23f, 0.23f, 0.25f, 1};
inline const Color kYardAsphalt{0.3f, 0.29f, 0.28f, 1};
inline const Color kWhitePaint{0.92f, 0.92f, 0.88f, 1};
inline const Color kYellowPaint{0.95f, 0.78f, 0.2f, 1};
inline const Color kPavement{0.68f, 0.67f, 0.64f, 1};
inline const Color kPlazaStone{0.78f, 0.74f, 0.66f, 1};
inline const Color kLawn{0.32f, 0.55f, 0.24f, 1};
inline const Color kWater{0.16f, 0.36f, 0.52f, 1};
inline const Color kStone{0.55f, 0.53f, 0.5f, 1};
inline const Color kPole{0.2f, 0.21f, 0.23f, 1};
inline const Color kLampLight{1.0f, 0.9f, 0.65f, 1};
inline const Color kBark{0.35f, 0.25f, 0.16f, 1};
inline const Color kLeaves{0.2f, 0.45f, 0.18f, 1};
inline const Color kWood{0.5f, 0.34f, 0.2f, 1};
inline const Color kRoof{0.3f, 0.3f, 0.32f, 1};
inline const Color kWindowGlass{0.15f, 0.2f, 0.26f, 1};

inline Color shade(Color c, float f) { return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), 1}; }

// Lays one city out; each step adds its pieces in a fixed order.
class Planner {
public:
    explicit Planner(CityLayout& out) : c_(out), d_(out.description) {}

    void run();

private:
    // pieces
    void add(PieceRole role, const CityPiece& p);
    void flat(PieceRole role, GroundRect r, float y, Surface s, Color color);
    void box(PieceRole role, Vec3 lo, Vec3 hi, Surface s, Color color, bool solid, Surface top, Color topColor);
    void box(PieceRole role, Vec3 lo, Vec3 hi, Surface s, Color color, bool solid);
    void collider(Vec3 lo, Vec3 hi);
    void solidBody(GroundRect foot, float top, float outset);

    // the grid, roads, sidewalks and the land's edges
    bool isAvenue(size_t line) const;
    void placeLines(std::vector<float>& centres, std::vector<float>& widths, float lo, float hi, std::uint64_t key);
    GroundRect blockArea(size_t i, size_t j) const;
    void makeBlocks();
    GroundRect crossing(size_t i, size_t j) const;
    int node(size_t i, size_t j) const;
    void makeIntersections();
    void segment(const RoadClass& road, int a, int b, bool alongZ, float centre, float from, float to);
    void markings(const RoadClass& road, bool alongZ, float centre, float from, float to);
    void makeRoads();
    void makeSidewalks();
    void makeEdges();

    // blocks, building lots and landmarks
    void checkLots();
    bool inLot(GroundRect r) const;
    bool nearLandmark(const CityBlock& b) const;
    void fillBlock(size_t index);
    void lots(const CityBlock& b, const District& district, Random& rng, float gapLo, float gapHi);
    void building(GroundRect foot, const CityBlock& b, const District& district, Random& rng);
    void makeLots();
    void makeLandmarks();

    // street furniture, parks, plazas and yards
    void lamp(Vec2 at, Vec2 toRoad);
    void tree(Vec2 at, float y, Random& rng, bool solid = true);
    void bench(Vec2 at, bool alongX, Vec2 facing);
    void parkedCar(Vec2 at, Vec2 toRoad, Random& rng);
    void streetProps(const CityBlock& b, const District& district, Random& rng, bool leafy);
    void park(const CityBlock& b, Random& rng);
    void plaza(const CityBlock& b, Random& rng);
    void yard(const CityBlock& b, Random& rng);

    CityLayout& c_;
    const CityDescription& d_;
};

}  // namespace sky::city_planner
