#pragma once
// The last stage of the mix: keeps the sum of many sounds under full scale without the harsh
// distortion of clamping. Samples below `knee` pass untouched while the recent peak stays below
// it; louder peaks are turned down smoothly (the gain follows the peak at once and recovers over
// `releaseSeconds`), so the output comes ever closer to `ceiling` but never reaches it.
namespace sky {

class SoftLimiter {
public:
    static constexpr float knee = 0.8f;
    static constexpr float ceiling = 0.98f;
    static constexpr float releaseSeconds = 0.08f;

    /// The limited value of the next sample; the limiter remembers the peak between calls.
    float process(float sample, int sampleRate);

    /// The level a peak of `level` comes out at: itself up to the knee, then bending towards the ceiling.
    static float curve(float level);

private:
    float peak_ = 0;
};

}  // namespace sky
