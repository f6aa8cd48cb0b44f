/*
 * Ties each UI component type to the string it is registered under; the strings are written out
 * separately from the C++ class names, so renaming a class does not change its registered name.
 */
#include "engine/ui/ui_components.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

namespace sky {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<UiRect>("UiRect");
    registry.add<Canvas>("Canvas");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<Scrollbar>("Scrollbar");
    registry.add<PointerArea>("PointerArea");
}

}  // namespace sky
