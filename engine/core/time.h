#pragma once
// Game time of the running engine. All values are read-only for the game except the scale.

namespace sky {

class Time {
public:
    /// Length of one physics step in game seconds.
    static constexpr float fixedStep = 0.02f;
    /// Longest real frame time that counts; a longer frame is cut to this.
    static constexpr float maxFrame = 1.0f / 3.0f;

    /// Game seconds of this frame: min(real frame time, 1/3 s) * scale.
    static float delta();
    /// Real seconds of this frame, unscaled and uncut.
    static float realDelta();
    /// Game seconds since the engine started.
    static double time();
    /// Seconds of every frame since the engine started, unscaled and uncut: the wall clock's in a
    /// window, the sum of the fixed frame times headless or under --frame-time (not the wall clock).
    static double unscaledTime();
    /// Number of the current frame, counting from 1 at the first tick.
    static long long frame();
    /// Global time scale; 1 in normal play.
    static float scale();
    /// Sets the global time scale; negative values are treated as 0.
    static void setScale(float scale);
};

}  // namespace sky
