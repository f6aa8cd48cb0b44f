/*
 * Checks a parsed JSON description and turns it into a CityDescription, collecting faults instead
 * of stopping at the first. A Reader wraps one JSON object; its getters return a usable fallback
 * after a fault and clear the reader's ok flag, so reading can go on and one run reports many
 * mistakes. Nested objects and list elements get Readers of their own, which share the error list
 * and pass their failure up to the parent. Checks that compare several values run only while the
 * reader is still ok, and the caller's output is written only when nothing failed.
 */
#include "kits/citygen/city_description.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/scene/json_file.h"

namespace sky {

namespace {

// Sizes a description may ask for, so that a typing error cannot ask for gigabytes: a world within
// 5 km of the centre (the game's reaches 1.3 km), at most 256 entries in any list (it has 10 lots).
constexpr float kFarthest = 5000;
constexpr size_t kMostListed = 256;

// A limit as people write it: 2, 0.5.
std::string limitText(float limit) {
    // The round trip through a whole number tells the two forms apart: 2 comes back as 2 and
    // prints without a fraction, while 0.5 comes back as 0 and is printed as JSON.
    const auto whole = static_cast<long long>(limit);
    return static_cast<float>(whole) == limit ? std::to_string(whole) : describeJson(Json(limit));
}


// Reads one JSON object of the description, recording faults under its JSON pointer.
class Reader {
public:
    // `object` is false for elements that are not JSON objects, such as the colour lists of a
    // palette. The JSON value and the error list are held by reference and must outlive the
    // reader.
    Reader(const Json& json, std::string file, std::string pointer, SceneErrors& errors, bool object = true)
        : json_(json), file_(std::move(file)), pointer_(std::move(pointer)), errors_(errors) {
        if (object && !json_.is_object()) fail("", "an object", json_);
    }

    bool ok() const { return ok_; }
    // An empty key puts the fault on this reader's own value rather than on a member of it.
    // Nothing sets ok_ back to true, so one fault marks the reader for good.
    void fail(const std::string& key, const std::string& expected, const Json& found) {
        errors_.add(file_, pointer_ + (key.empty() ? "" : pointerStep(key)), expectedFound(expected, found));
        ok_ = false;
    }
    void failText(const std::string& key, const std::string& message) {
        errors_.add(file_, pointer_ + pointerStep(key), message);
        ok_ = false;
    }
    /// Keys other than `known` are faults (a misspelt key would silently keep a default).
    void only(std::initializer_list<const char*> known) {
        // A value that is not an object was already reported by the constructor.
        if (!json_.is_object()) return;
        std::vector<std::string> names(known.begin(), known.end());
        for (const auto& [key, value] : json_.items()) {
            bool found = false;
            for (const auto& n : names) found = found || n == key;
            if (!found) failText(key, "unknown key " + quotedWithSuggestion(key, names));
        }
    }
    // Returns a pointer into the parsed document, or nullptr when the key is absent. Only a
    // missing required key is a fault, recorded here, so callers take their fallback on nullptr
    // without reporting anything again.
    const Json* get(const char* key, bool required) {
        if (!json_.is_object()) return nullptr;
        auto it = json_.find(key);
        if (it == json_.end()) {
            if (required) {
                errors_.add(file_, pointer_, std::string("missing key \"") + key + "\"");
                ok_ = false;
            }
            return nullptr;
        }
        return &*it;
    }
    float number(const char* key, float min, float max, float fallback = 0, bool required = true) {
        const Json* j = get(key, required);
        if (j == nullptr) return fallback;
        // The range is tested on the double, before the value is narrowed to float. Both limits
        // are themselves allowed.
        if (!j->is_number() || j->get<double>() < min || j->get<double>() > max) {
            fail(key, "a number from " + limitText(min) + " to " + limitText(max), *j);
            return fallback;
        }
        return j->get<float>();
    }
    int whole(const char* key, int min, int max) {
        const Json* j = get(key, true);
        if (j == nullptr) return min;
        // A number written with a fraction is refused even when it is whole: 4 passes, 4.0 does
        // not. The range is tested before narrowing to int, so a huge value cannot wrap into it.
        if (!j->is_number_integer() || j->get<long long>() < min || j->get<long long>() > max) {
            fail(key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max), *j);
            return min;
        }
        return j->get<int>();
    }
    std::uint64_t seed(const char* key) {
        const Json* j = get(key, true);
        if (j == nullptr) return 0;
        // The JSON parser stores whole numbers without a minus sign as unsigned, so this one test
        // refuses -1, 7.5 and text alike.
        if (!j->is_number_unsigned()) {
            fail(key, "a whole number not below 0", *j);
            return 0;
        }
        return j->get<std::uint64_t>();
    }
    // Returns exactly n values in every case, so callers may index the result without a check. An
    // element that is not a number is skipped and leaves the list short: [1, "a"] read as two
    // numbers yields one, which is a fault, and the result becomes two zeros.
    std::vector<float> numbers(const Json& j, size_t n, const std::string& key) {
        std::vector<float> out;
        if (j.is_array() && j.size() == n)
            for (const Json& v : j)
                if (v.is_number()) out.push_back(v.get<float>());
        if (out.size() != n) {
            fail(key, "a list of " + std::to_string(n) + " numbers", j);
            out.assign(n, 0);
        }
        return out;
    }
    /// Two numbers, the first not above the second and both from `min` to `max`.
    Vec2 span(const char* key, float min, float max, Vec2 fallback, bool required = true) {
        const Json* j = get(key, required);
        if (j == nullptr) return fallback;
        const auto v = numbers(*j, 2, key);
        // The zeros left by a failed numbers() must not draw a second fault, hence the test of ok_
        // first. [170, 110] fails because the second number is below the first; two equal numbers
        // pass.
        if (ok_ && (v[0] < min || v[1] < v[0] || v[1] > max))
            fail(key, "two numbers from low to high, from " + limitText(min) + " to " + limitText(max), *j);
        return {v[0], v[1]};
    }
    GroundRect rect(const char* key) {
        const Json* j = get(key, true);
        if (j == nullptr) return {};
        const auto v = numbers(*j, 4, key);
        // The list runs xmin, zmin, xmax, zmax, so the z values land in the y members of the
        // corners.
        GroundRect r{{v[0], v[1]}, {v[2], v[3]}};
        // Equal edges are refused too, so an accepted rectangle has a width and a depth above
        // zero.
        if (ok_ && (r.max.x <= r.min.x || r.max.y <= r.min.y)) fail(key, "[xmin, zmin, xmax, zmax] with min below max", *j);
        // fail() clears ok_, so a rectangle with several edges too far out is reported once.
        for (float v : {r.min.x, r.min.y, r.max.x, r.max.y})
            if (ok_ && std::abs(v) > kFarthest)
                fail(key, "[xmin, zmin, xmax, zmax] within " + std::to_string(static_cast<int>(kFarthest)) + " m of the centre", *j);
        return r;
    }
    // Takes the value itself rather than looking up a key, because a palette colour is a list
    // element with no key of its own. The alpha is fixed at 1.
    Color color(const Json& j, const std::string& key) {
        const auto v = numbers(j, 3, key);
        for (float c : v)
            if (c < 0 || c > 1) fail(key, "3 numbers from 0 to 1", j);
        return {v[0], v[1], v[2], 1};
    }
    std::string text(const char* key, bool required) {
        const Json* j = get(key, required);
        if (j == nullptr) return {};
        if (!j->is_string() || j->get<std::string>().empty()) {
            fail(key, "a non-empty text", *j);
            return {};
        }
        return j->get<std::string>();
    }
    template <class E>
    E choice(const char* key, std::initializer_list<std::pair<const char*, E>> options, E fallback) {
        const Json* j = get(key, true);
        if (j == nullptr) return fallback;
        std::vector<std::string> names;
        // The names gather only while no option matches, so when the loop runs out the list is
        // complete for the message.
        for (const auto& [name, value] : options) {
            if (j->is_string() && j->get<std::string>() == name) return value;
            names.emplace_back(name);
        }
        fail(key, "one of " + joinNames(names), *j);
        return fallback;
    }
    /// Each element of the list under `key` (none when absent and not required).
    /// `objects`: each element must be a JSON object.
    template <class F>
    void each(const char* key, bool required, F&& read, bool objects = true) {
        const Json* j = get(key, required);
        if (j == nullptr) return;
        // An empty list passes here; callers that need at least one entry test for that
        // themselves.
        if (!j->is_array() || j->size() > kMostListed) {
            fail(key, "a list of at most " + std::to_string(kMostListed), *j);
            return;
        }
        for (size_t i = 0; i < j->size(); ++i) {
            // The element's pointer extends this one by the key and the index, as in /districts/2,
            // so its faults name the exact place.
            Reader element((*j)[i], file_, pointer_ + pointerStep(key) + pointerStep(i), errors_, objects);
            read(element, i);
            // The element's result is merged only after `read` returns, so faults found in the
            // callback through the element count as well.
            ok_ = ok_ && element.ok();
        }
    }
    const Json& json() const { return json_; }

private:
    const Json& json_;
    std::string file_;
    std::string pointer_;
    SceneErrors& errors_;
    bool ok_ = true;
};

// Reads the road object under `key` with a Reader of its own; `pointer` is the parent's own place
// in the file, empty for the top level.
RoadClass readRoadClass(Reader& parent, const char* key, const std::string& file, SceneErrors& errors,
                        const std::string& pointer) {
    RoadClass road;
    const Json* j = parent.get(key, true);
    if (j == nullptr) return road;
    Reader r(*j, file, pointer + pointerStep(key), errors);
    r.only({"lanes", "laneWidth", "parking", "median", "speed"});
    road.lanes = r.whole("lanes", 1, 4);
    road.laneWidth = r.number("laneWidth", 2, 10);
    road.parking = r.number("parking", 0, 10);
    road.median = r.number("median", 0, 20);
    road.speed = r.number("speed", 1, 60);
    // The nested reader's faults are in the shared list but do not touch the parent's flag, so the
    // parent is failed explicitly.
    if (!r.ok()) parent.failText(key, "see the faults above");
    return road;
}

}  // namespace

bool readCityDescription(const Json& json, const std::string& file, CityDescription& out, SceneErrors& errors) {
    Reader r(json, file, "", errors);
    if (!r.ok()) return false;
    r.only({"seed", "world", "land", "chunk", "block", "sidewalk", "avenueEvery", "street", "avenue", "districts",
            "landmarks", "lots"});
    // Filled in place of `out`, which therefore keeps its old contents when the description is
    // refused.
    CityDescription d;
    d.seed = r.seed("seed");
    d.world = r.rect("world");
    d.land = r.rect("land");
    // The key is required all the same; 200 is only what reading goes on with after a fault.
    d.chunk = r.number("chunk", 20, 1000, 200);
    d.block = r.span("block", 20, 1000, d.block);
    d.sidewalk = r.number("sidewalk", 1, 20, 4);
    d.avenueEvery = r.whole("avenueEvery", 1, 50);
    d.street = readRoadClass(r, "street", file, errors, "");
    d.avenue = readRoadClass(r, "avenue", file, errors, "");
    // Tested only while everything above was read without a fault, as a failed rectangle may hold
    // zeros.
    if (r.ok() && !d.land.within(d.world)) r.failText("land", "the land must lie inside the world");
    r.each("districts", true, [&](Reader& e, size_t) {
        e.only({"name", "kind", "area", "height", "lot", "palette"});
        District district;
        district.name = e.text("name", true);
        district.kind = e.choice<DistrictKind>("kind",
                                               {{"towers", DistrictKind::Towers},
                                                {"blocks", DistrictKind::Blocks},
                                                {"houses", DistrictKind::Houses},
                                                {"park", DistrictKind::Park},
                                                {"plaza", DistrictKind::Plaza},
                                                {"yards", DistrictKind::Yards}},
                                               DistrictKind::Blocks);
        district.area = e.rect("area");
        // Only these three kinds must give heights, lots and a palette. For a park, plaza or yards
        // the keys may be left out, but values that are given are still checked.
        const bool builds = district.kind == DistrictKind::Towers || district.kind == DistrictKind::Blocks ||
                            district.kind == DistrictKind::Houses;
        district.height = e.span("height", 2, 1000, district.height, builds);
        district.lot = e.span("lot", 6, 500, district.lot, builds);
        e.each(
            "palette", builds, [&](Reader& c, size_t) { district.palette.push_back(c.color(c.json(), "")); }, false);
        if (builds && e.ok() && district.palette.empty()) e.failText("palette", "expected at least one colour");
        d.districts.push_back(std::move(district));
    });
    if (r.ok() && d.districts.empty()) r.failText("districts", "expected at least one district");
    r.each("landmarks", false, [&](Reader& e, size_t) {
        e.only({"kind", "at", "height", "color"});
        Landmark l;
        l.kind = e.choice<LandmarkKind>(
            "kind", {{"spire", LandmarkKind::Spire}, {"obelisk", LandmarkKind::Obelisk}, {"arch", LandmarkKind::Arch}},
            LandmarkKind::Spire);
        if (const Json* at = e.get("at", true)) {
            const auto v = e.numbers(*at, 2, "at");
            l.at = {v[0], v[1]};
        }
        l.height = e.number("height", 5, 1000);
        if (const Json* c = e.get("color", true)) l.color = e.color(*c, "color");
        // Needs d.land, so the land has to be read before the landmarks.
        if (e.ok() && !d.land.contains(l.at)) e.failText("at", "the landmark must stand on the land");
        d.landmarks.push_back(l);
    });
    r.each("lots", false, [&](Reader& e, size_t) {
        e.only({"name", "area", "fence", "open"});
        OpenLot lot;
        lot.name = e.text("name", true);
        lot.area = e.rect("area");
        // The one optional number: left out, it means no fence and is not a fault.
        lot.fence = e.number("fence", 0, 10, 0, false);
        lot.open = e.choice<Side>(
            "open", {{"north", Side::North}, {"south", Side::South}, {"east", Side::East}, {"west", Side::West}},
            Side::North);
        d.lots.push_back(std::move(lot));
    });
    if (!r.ok()) return false;
    out = std::move(d);
    return true;
}

bool loadCityDescription(const std::string& path, CityDescription& out, SceneErrors& errors) {
    Json json;
    if (!readJsonFile(path, json, errors)) return false;
    return readCityDescription(json, path, out, errors);
}

}  // namespace sky
