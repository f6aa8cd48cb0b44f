#pragma once
// The kits' component types for scene files, in one registration table (kit_components.cpp).
// The kits know nothing of any game; games reach them through fields, operations and the hooks
// of their headers.
namespace sky {

class ComponentRegistry;

/// Registers every kit's component types; doing it again changes nothing. The engine's own types
/// are registerEngineComponents' (engine/runtime.h).
void registerKitComponents(ComponentRegistry& registry);

}  // namespace sky
