#pragma once
// Which of the 32 physics layers ignore each other. The matrix is symmetric: ignoring (a, b) also
// ignores (b, a). Ignored pairs neither collide, nor report triggers, nor report 2D contacts.
#include <array>
#include <cstdint>

namespace sky {

class LayerMatrix {
public:
    static constexpr int count = 32;

    /// Sets whether layers a and b ignore each other. A layer outside 0..31 changes nothing and
    /// writes one error line; returns whether the matrix changed.
    bool set(int a, int b, bool ignore);
    /// False for layers outside 0..31.
    bool ignored(int a, int b) const;

private:
    std::array<std::uint32_t, count> ignore_{};  // bit b of ignore_[a]: a and b ignore each other
};

}  // namespace sky
