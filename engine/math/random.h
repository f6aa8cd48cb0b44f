#pragma once
// The game's one random number generator: SplitMix64, written out here so that a seed gives the
// same numbers with every compiler and standard library (the standard distributions differ
// between them). The city's layout, the population's choices and the synthesised noise of sound
// clips all draw on it, so a seed gives the same city, the same traffic and the same sounds on
// every machine.
#include <cstddef>
#include <cstdint>

namespace sky {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    /// A generator of its own for one part of a whole (a block of the city, one pedestrian),
    /// independent of how many numbers the other parts drew: the same seed and keys give the same
    /// stream.
    static Random forKeys(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0) {
        Random r(seed ^ 0x9E3779B97F4A7C15ull);
        r.state_ ^= mix(a + 0x632BE59BD9B4E019ull);
        r.state_ ^= mix(b + 0x8CB92BA72F3D8DD7ull) << 1;
        r.state_ ^= mix(c + 0x4F1BBCDCBFA53E0Bull) << 2;
        return r;
    }

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        return mix(state_);
    }
    /// Uniform in [0, 1), from the top 24 bits (exact in a float).
    float unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    /// Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    /// Uniform whole number in [0, n); 0 when n is not positive.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    /// Uniform index into a list of `n` items; 0 when the list is empty.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    bool chance(float p) { return unit() < p; }

private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

}  // namespace sky
