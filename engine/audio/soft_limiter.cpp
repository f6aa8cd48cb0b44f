/*
 * Tracks a decaying peak and scales each sample by the gain the curve gives that peak, so the
 * waveform keeps its shape.
 */
#include "engine/audio/soft_limiter.h"

#include <algorithm>
#include <cmath>

namespace sky {

float SoftLimiter::curve(float level) {
    if (level <= knee) return level;
    constexpr float room = ceiling - knee;
    // Level 1.0 comes out at about 0.945.
    return knee + room * std::tanh((level - knee) / room);
}

float SoftLimiter::process(float sample, int sampleRate) {
    // Otherwise one NaN or infinity could stay in the peak.
    const float level = std::isfinite(sample) ? std::abs(sample) : 0.0f;
    if (!std::isfinite(sample)) sample = 0;
    const float fall = std::exp(-1.0f / (releaseSeconds * static_cast<float>(sampleRate)));
    peak_ = std::max(level, peak_ * fall);
    if (peak_ <= knee) return sample;
    return sample * (curve(peak_) / peak_);
}

}  // namespace sky
