#pragma once
// The path kit: a follower that moves an object along a smooth path (path_follower.h). It knows
// nothing of any game.
#include "engine/core/schema.h"

namespace sky {

/// Registers "PathFollower"; doing it again changes nothing.
void registerPathComponents(ComponentRegistry& registry);

}  // namespace sky
