#include "kits/kit_components.h"

#include "engine/core/schema.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_animation.h"
#include "kits/character/hero_controller.h"
#include "kits/character/hero_hud.h"
#include "kits/character/item_manager.h"
#include "kits/character/look_drag_area.h"
#include "kits/character/person_model.h"
#include "kits/character/rotator.h"
#include "kits/character/third_person_camera.h"
#include "kits/character/trigger_action.h"
#include "kits/citygen/city_builder.h"
#include "kits/path/path_follower.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/engine_sound.h"
#include "kits/vehicle/traffic_manager.h"
#include "kits/vehicle/vehicle_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_game_control.h"
#include "kits/vehicle/vehicle_model.h"
#include "kits/vehicle/vehicle_parts.h"

namespace sky {

void registerKitComponents(ComponentRegistry& registry) {
    // The ad-mediation kit: AdSdk (ad_sdk.h) for the game, AdMediationManager behind it, behaviour
    // files (ad_behaviour.h).
    registry.add<AdMediationManager>("AdMediationManager");
    // The third-person character kit: the hero (controller and motor, locomotion animation, camera
    // and the screen area that turns it, health, HUD, inventory, trigger actions), AI characters,
    // a rotator, and the people's look (the humanoid model and its animation).
    registry.add<HeroController>("HeroController");
    registry.add<HeroAnimation>("HeroAnimation");
    registry.add<ThirdPersonCamera>("ThirdPersonCamera");
    registry.add<LookDragArea>("LookDragArea");
    registry.add<Health>("Health");
    registry.add<HeroHud>("HeroHud");
    registry.add<AIController>("AIController");
    registry.add<ItemManager>("ItemManager");
    registry.add<TriggerAction>("TriggerAction");
    registry.add<Rotator>("Rotator");
    registry.add<PersonModel>("PersonModel");
    // The vehicle kit: cars and motorbikes on the engine's raycast vehicle body, their parts and
    // driver status, the vehicle camera, the game control, the traffic manager, the drive
    // controls, the engine's sound and the vehicle models' look (body, wheels, lamps).
    registry.add<CarParts>("CarParts");
    registry.add<BikeParts>("BikeParts");
    registry.add<VehicleDriver>("VehicleDriver");
    registry.add<CarController>("CarController");
    registry.add<BikeController>("BikeController");
    registry.add<VehicleCamera>("VehicleCamera");
    registry.add<TrafficManager>("TrafficManager");
    registry.add<VehicleGameControl>("VehicleGameControl");
    registry.add<DriveControls>("DriveControls");
    registry.add<EngineSound>("EngineSound");
    registry.add<VehicleModel>("VehicleModel");
    // The path kit: a follower that moves an object along a smooth path.
    registry.add<PathFollower>("PathFollower");
    // The city kit: a city laid out from a compact description (districts, blocks, streets,
    // heights, palettes, a seed), built into merged static meshes and colliders per chunk, with its
    // road network as data (city_layout.h, road_network.h).
    registry.add<CityBuilder>("CityBuilder");
}

}  // namespace sky
