#pragma once
// Materials: named colour properties, shader keywords and a texture name, read by the renderer.
//
// Colours are stored by property name; the main colour is "_Color" and the emission colour is
// "_EmissionColor", both always present. A material is a plain value: every renderer owns its own
// copy, and code that changes a renderer's look changes that renderer's `material`.
//
// Scene files write a material as
//   {"color": [r, g, b(, a)], "emission": [r, g, b], "keywords": ["_EMISSION"],
//    "colors": {"_RimColor": [r, g, b]}, "texture": "bricks"}
// where every key may be left out (white, black emission, no keywords, no texture).
#include <map>
#include <set>
#include <string>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class Material {
public:
    static constexpr const char* colorProperty = "_Color";
    static constexpr const char* emissionProperty = "_EmissionColor";

    Material();

    Color color() const { return getColor(colorProperty); }
    void setColor(Color c) { setColor(colorProperty, c); }
    Color emissionColor() const { return getColor(emissionProperty); }
    void setEmissionColor(Color c) { setColor(emissionProperty, c); }

    /// Sets (or adds) a named colour property.
    void setColor(const std::string& property, Color c);
    /// The named colour, or transparent black (0, 0, 0, 0) when the material has no such property.
    Color getColor(const std::string& property) const;
    bool hasColor(const std::string& property) const;
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

    void enableKeyword(const std::string& keyword);
    void disableKeyword(const std::string& keyword);
    bool isKeywordEnabled(const std::string& keyword) const;
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    /// Name of the texture the renderer draws with; empty for none.
    std::string texture;

    bool operator==(const Material&) const = default;

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::set<std::string, std::less<>> keywords_;
};

template <>
struct FieldCodec<Material> {
    static constexpr const char* expected =
        "a material {\"color\", \"emission\", \"keywords\": [...], \"colors\": {\"_Name\": colour}, \"texture\"}";
    static bool read(const Json& j, Material& out, FieldReader& r);
};

}  // namespace sky
