#pragma once
// The compact description a city is built from (a JSON file in the content), and its reader.
//
// The land is a rectangle crossed by a grid of streets; every few streets is a wider avenue. The
// blocks between them take the kind of the first district whose area holds their centre:
// towers, blocks (mid-rise), houses (low), park, plaza or yards (paved, empty). The world
// rectangle around the land is sea, closed by a sea wall on the land's edge and a high wall at the
// world's edge. Landmarks replace the buildings of the block they stand in; lots are open paved
// places kept free of buildings and props inside one block.
//
// File format (metres; areas are [xmin, zmin, xmax, zmax]; colours are 3 numbers 0..1):
//   { "seed": 7, "world": [..4..], "land": [..4..], "chunk": 200, "block": [110, 170],
//     "sidewalk": 4, "avenueEvery": 4,
//     "street": {"lanes": 1, "laneWidth": 3.5, "parking": 2.5, "median": 0, "speed": 11},
//     "avenue": {"lanes": 2, "laneWidth": 3.5, "parking": 0, "median": 1.5, "speed": 14},
//     "districts": [ {"name": "Downtown", "kind": "towers", "area": [..4..], "height": [60, 200],
//                     "lot": [26, 44], "palette": [[r, g, b], ...]}, ... ],
//     "landmarks": [ {"kind": "spire" | "obelisk" | "arch", "at": [x, z], "height": 260,
//                     "color": [r, g, b]}, ... ],
//     "lots": [ {"name": "Pound", "area": [..4..], "fence": 1.2, "open": "north"}, ... ] }
// Every key but "landmarks" and "lots" is required; unknown keys are errors.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/schema.h"
#include "engine/math/math.h"
#include "engine/scene/scene_errors.h"

namespace sky {

/// An axis-aligned rectangle on the ground: x from min.x to max.x, z from min.y to max.y.
struct GroundRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool overlaps(const GroundRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool within(const GroundRect& o) const {
        return min.x >= o.min.x && max.x <= o.max.x && min.y >= o.min.y && max.y <= o.max.y;
    }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    GroundRect inset(float d) const { return {min + Vec2(d, d), max - Vec2(d, d)}; }
};

enum class DistrictKind : std::uint8_t { Towers, Blocks, Houses, Park, Plaza, Yards };

struct RoadClass {
    int lanes = 1;             // per direction
    float laneWidth = 3.5f;
    float parking = 0;         // a parking strip on each kerb
    float median = 0;          // between the two directions
    float speed = 11;          // metres per second
    float width() const { return 2.0f * static_cast<float>(lanes) * laneWidth + 2.0f * parking + median; }
};

struct District {
    std::string name;
    DistrictKind kind = DistrictKind::Blocks;
    GroundRect area;
    Vec2 height{10, 20};       // building heights, metres
    Vec2 lot{20, 30};          // building frontages, metres
    std::vector<Color> palette;
};

enum class LandmarkKind : std::uint8_t { Spire, Obelisk, Arch };

struct Landmark {
    LandmarkKind kind = LandmarkKind::Spire;
    Vec2 at{0, 0};
    float height = 100;
    Color color{0.8f, 0.8f, 0.8f, 1};
};

/// The side of a lot left open (no fence), facing its way in.
enum class Side : std::uint8_t { North, South, East, West };

struct OpenLot {
    std::string name;
    GroundRect area;
    float fence = 0;           // height of the fence on the closed sides; 0: none
    Side open = Side::North;
};

struct CityDescription {
    std::uint64_t seed = 1;
    GroundRect world;
    GroundRect land;
    float chunk = 200;
    Vec2 block{110, 170};      // block sizes between streets, metres
    float sidewalk = 4;
    int avenueEvery = 4;       // every n-th street line is an avenue
    RoadClass street;
    RoadClass avenue;
    std::vector<District> districts;
    std::vector<Landmark> landmarks;
    std::vector<OpenLot> lots;
};

/// Reads a description from parsed JSON; faults are recorded as "<file>: <pointer>: ..." and the
/// result is false. Values are checked for sense (sizes positive, the land inside the world).
bool readCityDescription(const Json& json, const std::string& file, CityDescription& out, SceneErrors& errors);
/// Reads and parses the file at `path`, then reads it as above.
bool loadCityDescription(const std::string& path, CityDescription& out, SceneErrors& errors);

}  // namespace sky
