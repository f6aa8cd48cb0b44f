#pragma once
// A picture read back from the window: 8-bit RGBA, opaque, rows stored from the top.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sky::desktop {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, the first row is the top of the picture

    /// The pixel at (x, y) in screen pixels from the bottom-left, as the engine counts them;
    /// transparent black outside the picture.
    std::array<uint8_t, 4> at(int x, int y) const;
    /// Writes a PNG file whole (or leaves what was there); false with `error` = "<file>: <why>" when
    /// it cannot be written whole.
    bool savePng(const std::string& path, std::string& error) const;
};

}  // namespace sky::desktop
