#pragma once
// Level play: the gameplay controller and the finish points.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "GamePlayScript" and "FinishPoint"; doing it again changes nothing.
void registerPlayComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
