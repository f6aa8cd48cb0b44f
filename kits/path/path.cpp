/*
 * Adds the PathFollower component type to the given registry by name.
 */
#include "kits/path/path.h"

#include "kits/path/path_follower.h"

namespace sky {

void registerPathComponents(ComponentRegistry& registry) { registry.add<PathFollower>("PathFollower"); }

}  // namespace sky
