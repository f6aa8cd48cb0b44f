/*
 * Sets up the engine in two independent steps: one fills a component registry with the engine's
 * types, the other adds the modules to an Engine. The string beside each type is the name it is
 * registered under, and here it matches the class name. Module order matters, both for the frame
 * and because one module is built from another.
 */
#include "engine/runtime.h"

#include "engine/animation/animation_player.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle_body.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/save_notice.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace sky {

// StaticMesh is absent from this table because code creates it, not scene files.
void registerEngineComponents(ComponentRegistry& registry) {
    // UI
    registry.add<UiRect>("UiRect");
    registry.add<Canvas>("Canvas");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<Scrollbar>("Scrollbar");
    registry.add<PointerArea>("PointerArea");
    // physics
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<BoxCollider2D>("BoxCollider2D");
    registry.add<VehicleBody>("VehicleBody");
    // animation
    registry.add<Animator>("Animator");
    registry.add<AnimationPlayer>("AnimationPlayer");
    // audio
    registry.add<AudioSource>("AudioSource");
    // render data
    registry.add<Camera>("Camera");
    // The four render types are the same ones that registerRenderComponents adds, under the same
    // names, so a rename or a new render type has to be considered in both places.
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<LineRenderer>("LineRenderer");
    registry.add<Light>("Light");
    // saved progress
    registry.add<SaveNotice>("SaveNotice");
}

// Both paths come from the options: contentDir is passed to Scenes as a string, prefsFile to Prefs
// as a path.
void installEngineModules(Engine& engine, const RuntimeOptions& options) {
    // Scenes first: its input stage marks the frame so that loads wait for its end.
    engine.addModule<Scenes>(options.contentDir.string());
    // Kept by reference because UiSystem takes this Input in its constructor arguments; Input
    // therefore has to be added before it.
    auto& input = engine.addModule<Input>();
    engine.addModule<UiSystem>(input);
    engine.addModule<PhysicsWorld>();
    engine.addModule<AudioSystem>();
    // SaveNotice asks Prefs for the save state every frame, so an engine that shows the notice
    // needs this module too.
    engine.addModule<Prefs>(options.prefsFile);
}

}  // namespace sky
