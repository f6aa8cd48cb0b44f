#pragma once
#include "engine/core/schema.h"

namespace sky {

/// Registers "UiRect", "Canvas", "Image", "Text", "Button", "Slider", "Scrollbar", "PointerArea".
void registerUiComponents(ComponentRegistry& registry);

}  // namespace sky
