/*
 * Stores one 32-bit mask per layer. set() writes both directions of a pair, so ignored() needs to
 * test just one bit.
 */
#include "engine/physics/internal/layer_matrix.h"

#include <string>

#include "engine/core/log.h"

namespace sky {
namespace {
bool validLayer(int layer) { return layer >= 0 && layer < LayerMatrix::count; }
}  // namespace

bool LayerMatrix::set(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) {
        Log::error("physics: cannot ignore layers " + std::to_string(a) + " and " + std::to_string(b) +
                   ": layers are 0..31");
        return false;
    }
    // Returning false here spares the world from filtering its pairs again.
    if (ignored(a, b) == ignore) return false;
    const std::uint32_t bitB = 1u << b, bitA = 1u << a;
    // Ignoring 2 and 5 sets bit 5 of ignore_[2] and bit 2 of ignore_[5].
    ignore_[a] = ignore ? ignore_[a] | bitB : ignore_[a] & ~bitB;
    ignore_[b] = ignore ? ignore_[b] | bitA : ignore_[b] & ~bitA;
    return true;
}

bool LayerMatrix::ignored(int a, int b) const { return validLayer(a) && validLayer(b) && (ignore_[a] >> b & 1u) != 0; }

}  // namespace sky
