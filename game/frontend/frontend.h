#pragma once
// The front end's components: loading screen, sound manager, game utilities.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "LoadingScript", "SoundMangerScript" and "GameUtilities".
void registerFrontendComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
