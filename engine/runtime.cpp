#include "engine/runtime.h"

#include "engine/animation/animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/save_notice.h"
#include "engine/render/render.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"

namespace sky {

void registerEngineComponents(ComponentRegistry& registry) {
    registerUiComponents(registry);
    registerPhysicsComponents(registry);
    registerAnimationComponents(registry);
    registerAudioComponents(registry);
    registerRenderComponents(registry);
    registerPrefsComponents(registry);
}

void installEngineModules(Engine& engine, const RuntimeOptions& options) {
    // Scenes first: its input stage marks the frame so that loads wait for its end.
    engine.addModule<Scenes>(options.contentDir.string());
    auto& input = engine.addModule<Input>();
    engine.addModule<UiSystem>(input);
    engine.addModule<PhysicsWorld>();
    engine.addModule<AudioSystem>();
    engine.addModule<Prefs>(options.prefsFile);
}

}  // namespace sky
