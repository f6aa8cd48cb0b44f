/*
 * Holds one screen size per engine, which setSize changes and width and height read back.
 */
#include "engine/core/screen.h"

#include <algorithm>

#include "engine/core/engine_state.h"

namespace sky {
namespace {
struct ScreenSize {
    int width = Screen::referenceWidth;
    int height = Screen::referenceHeight;
};
}  // namespace

int Screen::width() { return engineState<ScreenSize>().width; }
int Screen::height() { return engineState<ScreenSize>().height; }

void Screen::setSize(int width, int height) {
    auto& size = engineState<ScreenSize>();
    // A floor of 1 keeps aspect() from dividing by zero.
    size.width = std::max(1, width);
    size.height = std::max(1, height);
}

}  // namespace sky
