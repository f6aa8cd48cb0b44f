#pragma once
// A hash of the state a run has reached, to compare two runs (a replay with its recording, the same
// run twice): every object's name, local position, rotation and scale and whether it is shown, in
// tree order; the engine's frame and times; and every value the game gives scenario scripts.
// Floats are hashed bit for bit: two runs agree only when they computed exactly the same.
#include <cstdint>
#include <string>

namespace sky {
class Engine;
}

namespace skyrook {

std::uint64_t stateHash(sky::Engine& engine);
/// The hash as 16 hexadecimal digits.
std::string stateHashText(std::uint64_t hash);

}  // namespace skyrook
