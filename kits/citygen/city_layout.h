#pragma once
// A city laid out from its description: the street grid, the blocks and their districts, every
// building and prop as boxes, the ground pieces, and the road network. Pure data: nothing here
// touches a scene (city_geometry.h turns it into meshes and colliders).
//
// The same description gives the same layout on every machine: the layout draws on the seeded Random (engine/math/random.h)
// only, each block from its own stream, and uses no trigonometry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/static_mesh.h"
#include "kits/citygen/city_description.h"
#include "kits/citygen/road_network.h"

namespace sky {

/// One box of the city. Flat pieces are only their top face (roads, markings, lawns, water).
struct CityPiece {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Surface surface = Surface::Plain;  // the sides (the whole box for a flat piece)
    Color color{1, 1, 1, 1};
    Surface top = Surface::Plain;      // the top face of a box
    Color topColor{1, 1, 1, 1};
    bool flat = false;
    bool solid = false;                // gets a static collider
    bool drawn = true;                 // false: a collider only (the world's walls, the ground)
    bool blocksView = false;           // cameras keep out of it (the leaves of a tree); nothing else does
};

enum class PieceRole : std::uint8_t { Building, Prop, Street, Ground };

/// A car parked at the kerb: the city lays out where it stands and its collider box; how it looks
/// (one of `variety`'s models, in `paint`) is left to whoever draws it.
struct CityParkedCar {
    Vec3 position{0, 0, 0};  // on the road, under the middle of the car
    float heading = 0;       // degrees about y from facing +z
    Color paint{1, 1, 1, 1};
    int variety = 0;         // 0, 1, 2, ...: a different model for each, by the drawer's choice
};

/// A bench on a sidewalk: where a person sits on it and the way they face (the street).
struct CityBench {
    Vec3 seat{0, 0, 0};  // the middle of the seat's top
    float heading = 0;   // degrees about y from facing +z
};

struct CityBuilding {
    GroundRect footprint;
    float height = 0;
    int district = -1;
    bool landmark = false;
};

struct CityBlock {
    GroundRect area;   // kerb to kerb, sidewalk included
    GroundRect inner;  // inside the sidewalk
    int column = 0, row = 0;
    int district = -1;
};

class CityLayout {
public:
    CityDescription description;
    std::vector<float> columns;       // x of each north-south road's centre line
    std::vector<float> columnWidths;  // its width
    std::vector<float> rows;          // z of each east-west road's centre line
    std::vector<float> rowWidths;
    std::vector<CityBlock> blocks;
    std::vector<CityBuilding> buildings;
    std::vector<CityPiece> pieces;
    std::vector<PieceRole> roles;     // one per piece
    std::vector<CityParkedCar> parkedCars;  // their colliders are among the pieces
    std::vector<CityBench> benches;         // drawn among the pieces
    std::vector<GroundRect> roads;    // every carriageway piece and intersection square
    RoadNetwork network;
    /// Faults of the description found while laying out (a lot outside every block, ...).
    std::vector<std::string> problems;

    /// A fingerprint of everything laid out, from positions rounded to centimetres.
    std::uint64_t hash() const;
    /// The district a player is in at `position` (by the block there), or -1 on a road or off the land.
    int districtAt(Vec3 position) const;
};

CityLayout buildCityLayout(const CityDescription& description);

}  // namespace sky
