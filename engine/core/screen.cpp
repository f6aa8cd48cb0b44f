#include "engine/core/screen.h"

#include <algorithm>

namespace sky {
namespace {
int g_width = Screen::referenceWidth;
int g_height = Screen::referenceHeight;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::setSize(int width, int height) {
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}

}  // namespace sky
