#pragma once
// Render data: cameras, materials, mesh and line renderers and lights. No drawing happens here; the
// desktop renderer reads these components.
#include "engine/core/schema.h"

namespace sky {

/// Registers Camera, MeshRenderer, LineRenderer and Light. Calling it again changes nothing.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace sky
