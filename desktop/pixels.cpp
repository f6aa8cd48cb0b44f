/*
 * Looks up single pixels and writes the picture as a PNG file.
 */
#include "desktop/pixels.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace sky::desktop {

std::array<uint8_t, 4> Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Rows are stored from the top while y counts from the bottom: with a height of 10, y = 0
    // reads stored row 9.
    const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Pixels::savePng(const std::string& path, std::string& error) const {
    // An empty picture counts as a failure too.
    if (width <= 0 || height <= 0 ||
        stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        error = path + ": cannot write the screenshot there";
        return false;
    }
    return true;
}

}  // namespace sky::desktop
