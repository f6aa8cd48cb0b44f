#pragma once
// Size of the game's screen in pixels. Headless runs use 1280 x 720, the UI's reference size; the
// desktop front end sets the window's size. Screen coordinates run from the bottom-left. The size
// belongs to the engine (engine_state.h): every new engine starts at the reference size.

namespace sky {

class Screen {
public:
    static constexpr int referenceWidth = 1280;
    static constexpr int referenceHeight = 720;

    static int width();
    static int height();
    static float aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }
    /// Sets the size; values below 1 are raised to 1.
    static void setSize(int width, int height);
};

}  // namespace sky
