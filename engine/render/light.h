#pragma once
// A light for the desktop renderer. A directional light shines along its object's forward; a point
// light shines from its object's position out to `range` metres.
#include "engine/core/schema.h"
#include "engine/render/render_list.h"

namespace sky {

enum class LightType { Directional, Point };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;  // metres, point lights only

    void onEnable() override { RenderList<Light>::add(*this); }
    void onDisable() override { RenderList<Light>::remove(*this); }

    static void describe(Schema<Light>& s) {
        s.field("type", &Light::type,
                EnumNames<LightType>{{{"directional", LightType::Directional}, {"point", LightType::Point}}})
            .field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("range", &Light::range);
    }
};

}  // namespace sky
