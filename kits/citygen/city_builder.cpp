/*
 * Reads the description, lays the city out and builds its objects, all within onCreate(), then
 * keeps the layout for other components.
 */
#include "kits/citygen/city_builder.h"

#include "engine/core/log.h"
#include "engine/scene/json_file.h"
#include "engine/scene/content_folder.h"
#include "kits/citygen/city_geometry.h"

namespace sky {

void CityBuilder::onCreate() {
    const std::string path = joinPath(contentFolder(), description);
    CityDescription d;
    SceneErrors errors;
    if (!loadCityDescription(path, d, errors)) {
        for (const std::string& line : errors.lines()) Log::error("city: " + line);
        return;
    }
    auto layout = std::make_shared<CityLayout>(buildCityLayout(d));
    // Layout problems are logged without stopping the build.
    for (const std::string& problem : layout->problems) Log::error("city: " + path + ": " + problem);
    buildCityObjects(*layout, object());
    // Set last, so layout() stays null until the chunks have been built.
    layout_ = std::move(layout);
}

void CityBuilder::describe(Schema<CityBuilder>& s) { s.field("description", &CityBuilder::description); }

}  // namespace sky
