/*
 * Stores a material's colours and keywords by name and reads materials from scene files. The main
 * and emission colours sit in the same map as custom ones, so the named accessors and the general
 * setColor and getColor see the same values. Reading builds a separate Material and hands it over
 * only when every part has been accepted.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

namespace sky {

// Nothing removes a colour, so these two entries stay present for the material's whole life.
Material::Material() {
    colors_[colorProperty] = Color::white();
    colors_[emissionProperty] = Color::black();
}

void Material::setColor(const std::string& property, Color c) { colors_[property] = c; }

// Looks up with find rather than operator[], so asking for a missing property does not add it.
Color Material::getColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::clear() : it->second;
}

bool Material::hasColor(const std::string& property) const { return colors_.contains(property); }

void Material::enableKeyword(const std::string& keyword) { keywords_.insert(keyword); }

void Material::disableKeyword(const std::string& keyword) { keywords_.erase(keyword); }

bool Material::isKeywordEnabled(const std::string& keyword) const { return keywords_.contains(keyword); }

bool FieldCodec<Material>::read(const Json& j, Material& out, FieldReader& r) {
    if (!j.is_object()) return r.fail(expected), false;
    static constexpr std::string_view known[] = {"color", "emission", "keywords", "colors", "texture"};
    // One unknown key rejects the whole material, so a misspelt key is reported instead of being
    // ignored; a new key must be added to `known` as well as read below.
    for (const auto& [key, value] : j.items())
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            return r.fail(std::string(expected) + " (\"" + key + "\" is not a material key)"), false;

    // Starts from the constructor's defaults, so keys left out do not keep values that `out` held
    // before.
    Material m;
    Color c;
    if (j.contains("color")) {
        if (!FieldCodec<Color>::read(j["color"], c, r)) return false;
        m.setColor(c);
    }
    if (j.contains("emission")) {
        if (!FieldCodec<Color>::read(j["emission"], c, r)) return false;
        m.setEmissionColor(c);
    }
    if (j.contains("colors")) {
        if (!j["colors"].is_object()) return r.fail("\"colors\" as an object of property names and colours"), false;
        // Runs after "color" and "emission", so a "_Color" entry here replaces the value given by
        // "color".
        for (const auto& [property, value] : j["colors"].items()) {
            if (!FieldCodec<Color>::read(value, c, r)) return false;
            m.setColor(property, c);
        }
    }
    if (j.contains("keywords")) {
        std::vector<std::string> keywords;
        if (!FieldCodec<std::vector<std::string>>::read(j["keywords"], keywords, r)) return false;
        for (auto& k : keywords) m.enableKeyword(k);
    }
    if (j.contains("texture") && !FieldCodec<std::string>::read(j["texture"], m.texture, r)) return false;
    out = std::move(m);
    return true;
}

}  // namespace sky
