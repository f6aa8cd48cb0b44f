#pragma once
// The city of a scene, built when the scene loads from a description file in the content
// (city_description.h): its chunks become children of this component's object. Other components
// reach the layout and its road network through `layout()`.
//
// A description that cannot be read or laid out is one error line per fault, naming the file and
// the place in it; the scene then goes on without a city.
#include <memory>
#include <string>

#include "engine/core/schema.h"
#include "kits/citygen/city_layout.h"

namespace sky {

class CityBuilder : public Component {
public:
    /// The description file, relative to the content folder ("city/city.json").
    std::string description;

    void onCreate() override;
    /// The built city, or nullptr before the build or after a failed one.
    const CityLayout* layout() const { return layout_.get(); }

    static void describe(Schema<CityBuilder>& s);

private:
    std::shared_ptr<const CityLayout> layout_;
};

}  // namespace sky
