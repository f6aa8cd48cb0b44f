#include "engine/render/render.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"

namespace sky {

void registerRenderComponents(ComponentRegistry& registry) {
    // Registering twice would free the first types while components still point at them.
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<LineRenderer>("LineRenderer");
    registry.add<Light>("Light");
}

}  // namespace sky
