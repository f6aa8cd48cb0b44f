/*
 * Wires the game into the engine, and checks a content folder without running the game. Installing
 * fills the global component registry with engine, kit and game types, then adds the engine's
 * modules and the tween module. The content check gathers text lines from the scene checker, a
 * parse of the JSON files in the config folder, the readers the game itself uses, and the city
 * descriptions that scenes name. Readers that report by logging are captured through a temporary
 * log sink, the others hand their errors back, and the lines end up in one list.
 */
#include "game/game_runtime.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/schema.h"
#include "engine/runtime.h"
#include "engine/scene/content_folder.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scenes.h"
#include "engine/ui/key_map.h"
#include "game/ads/ad_manager.h"
#include "game/state/config_file.h"
#include "kits/ads/ad_behaviour.h"
#include "kits/citygen/city_description.h"
#include "game/ads/ad_test_panel.h"
#include "game/city/bench_sitters.h"
#include "game/city/car_detector.h"
#include "game/city/civilian_attack.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/city_population.h"
#include "game/city/city_traffic.h"
#include "game/city/driven_car_detector.h"
#include "game/city/left_vehicle_return.h"
#include "game/city/parked_cars.h"
#include "game/city/pedestrian_walk.h"
#include "game/city/police_car_chase.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/city/population_ring.h"
#include "game/city/traffic_driver.h"
#include "game/city/traffic_route.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/level_selection_script.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/map_camera.h"
#include "game/frontend/setting_script.h"
#include "game/frontend/sound_manger_script.h"
#include "game/frontend/sound_switch_look.h"
#include "game/frontend/splash_screen.h"
#include "game/outcome/ad_event_listener.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/outcome/item_bonus.h"
#include "game/outcome/slider_arrow.h"
#include "game/missions/getaway_driver.h"
#include "game/missions/power_breaker.h"
#include "game/missions/radio_briefing.h"
#include "game/missions/target_wreck.h"
#include "game/play/finish_point.h"
#include "game/play/flight_whoosh.h"
#include "game/play/game_play_script.h"
#include "game/play/hero_flight_motor.h"
#include "game/play/hero_joystick.h"
#include "game/play/map_legend.h"
#include "game/play/star_reason.h"
#include "game/powers/camera_fallow_leser.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/powers/laser.h"
#include "game/presentation/banner_clearance.h"
#include "game/presentation/cut_scene.h"
#include "game/presentation/garbage_item_container.h"
#include "game/presentation/garbage_items_ui.h"
#include "game/presentation/hand_animation.h"
#include "game/presentation/health_bar.h"
#include "game/presentation/hero_pose.h"
#include "game/presentation/hit_feedback.h"
#include "game/presentation/hit_counter.h"
#include "game/presentation/intro_site_tour.h"
#include "game/presentation/label_clearance.h"
#include "game/presentation/laser_look.h"
#include "game/presentation/laser_reticle.h"
#include "game/presentation/impact_effects.h"
#include "game/presentation/impact_watch.h"
#include "game/presentation/arrival_moment.h"
#include "game/presentation/level_briefing.h"
#include "game/presentation/power_effects.h"
#include "game/presentation/tps_player_controller.h"
#include "game/presentation/word_by_word_script.h"
#include "game/state/game_manager.h"
#include "game/vehicles/drive_vehicle_tps.h"
#include "game/vehicles/driver_pose.h"
#include "game/vehicles/get_in_prompt.h"
#include "game/vehicles/vehicle_control_config.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/kit_components.h"
#include "kits/tween/tweens.h"

namespace skyrook {

// Each type is registered under a string equal to its class name. The string is written out
// separately, so renaming a class in C++ does not rename the component. A new component needs its
// declaration included above as well as a line here.
void registerGameComponents(sky::ComponentRegistry& registry) {
    sky::registerEngineComponents(registry);
    sky::registerKitComponents(registry);
    // game state and level data: the gameplay scene's registry
    registry.add<GameManager>("GameManager");
    // level play: the gameplay controller, the finish points, the hero's flight
    registry.add<GamePlayScript>("GamePlayScript");
    registry.add<FinishPoint>("FinishPoint");
    registry.add<HeroJoystick>("HeroJoystick");
    registry.add<HeroFlightMotor>("HeroFlightMotor");
    registry.add<FlightWhoosh>("FlightWhoosh");
    // in-level presentation: the hero's extras, the intro cut scene, typewriter text, the tutorial
    // hand and the collected-items panel
    registry.add<TpsPlayerController>("TpsPlayerController");
    registry.add<CutScene>("CutScene");
    registry.add<IntroSiteTour>("IntroSiteTour");
    registry.add<WordByWordScript>("WordByWordScript");
    registry.add<HandAnimation>("HandAnimation");
    registry.add<GarbageItems_UI>("GarbageItems_UI");
    registry.add<GarbageItemContainer>("GarbageItemContainer");
    registry.add<LevelBriefing>("LevelBriefing");
    registry.add<BannerClearance>("BannerClearance");
    registry.add<HeroPose>("HeroPose");
    registry.add<HitFeedback>("HitFeedback");
    registry.add<PowerEffects>("PowerEffects");
    registry.add<LaserLook>("LaserLook");
    registry.add<LaserReticle>("LaserReticle");
    registry.add<ImpactEffects>("ImpactEffects");
    registry.add<ImpactWatch>("ImpactWatch");
    registry.add<ArrivalMoment>("ArrivalMoment");
    registry.add<HitCounter>("HitCounter");
    registry.add<StarReason>("StarReason");
    registry.add<HealthBar>("HealthBar");
    registry.add<LabelClearance>("LabelClearance");
    // powers and cameras: the laser beams, the dish view with its camera glide, the objective
    // distance arrow
    registry.add<IntelligentDistanceCalculator>("IntelligentDistanceCalculator");
    registry.add<DishController>("DishController");
    registry.add<CameraViewGamepLay>("CameraViewGamepLay");
    registry.add<Laser>("Laser");
    registry.add<CameraFallowLeser>("CameraFallowLeser");
    // vehicles: the hero getting into and out of the vehicle kit's cars and motorbikes
    registry.add<DriveVehicleTPS>("DriveVehicleTPS");
    registry.add<DriverPose>("DriverPose");
    registry.add<GetInPrompt>("GetInPrompt");
    registry.add<VehicleControlConfig>("VehicleControlConfig");
    // the level's outcome: the countdown and the result screens
    registry.add<Countdown>("Countdown");
    registry.add<GameOverScript>("GameOverScript");
    registry.add<SliderArrow>("SliderArrow");
    registry.add<ItemBonus>("ItemBonus");
    // the front end: loading screen, sound manager, game utilities, mini-map and the menus
    registry.add<LoadingScript>("LoadingScript");
    registry.add<SoundMangerScript>("SoundMangerScript");
    registry.add<GameUtilities>("GameUtilities");
    registry.add<MapCamera>("MapCamera");
    registry.add<MapLegend>("MapLegend");
    registry.add<SplashScreen>("SplashScreen");
    registry.add<MainMenuScript>("MainMenuScript");
    registry.add<LevelSelectionScript>("LevelSelectionScript");
    registry.add<SettingScript>("SettingScript");
    registry.add<SoundSwitchLook>("SoundSwitchLook");
    // the game's side of advertising
    registry.add<AdEventListener>("AdEventListener");
    registry.add<AdTestPanel>("AdTestPanel");
    // the city's population: police dispatch, pedestrians and traffic cars
    registry.add<PoliceContainer>("PoliceContainer");
    registry.add<PoliceMan>("PoliceMan");
    registry.add<CivilianAttack>("CivilianAttack");
    registry.add<CivilianPeople>("CivilianPeople");
    registry.add<CivilianCar>("CivilianCar");
    registry.add<CarDetector>("CarDetector");
    registry.add<CityPopulation>("CityPopulation");
    registry.add<TrafficDriver>("TrafficDriver");
    registry.add<CityTraffic>("CityTraffic");
    registry.add<TrafficRoute>("TrafficRoute");
    registry.add<PedestrianWalk>("PedestrianWalk");
    registry.add<PopulationRing>("PopulationRing");
    registry.add<PoliceCarChase>("PoliceCarChase");
    registry.add<DrivenCarDetector>("DrivenCarDetector");
    registry.add<LeftVehicleReturn>("LeftVehicleReturn");
    registry.add<ParkedCars>("ParkedCars");
    registry.add<BenchSitters>("BenchSitters");
    // No header in the include list carries this type's name; its declaration arrives through one
    // of the others.
    registry.add<RunOverDamage>("RunOverDamage");
    registry.add<RadioBriefing>("RadioBriefing");
    registry.add<TargetWreck>("TargetWreck");
    registry.add<GetawayDriver>("GetawayDriver");
    registry.add<PowerBreaker>("PowerBreaker");
}

namespace {

// The error lines written while it lives, kept from the echo (the check reports them itself).
class ErrorLines {
public:
    // The echo state is saved before it is switched off, so the destructor restores what the
    // caller had, whether on or off.
    ErrorLines() : echo_(sky::Log::echoing()) {
        sky::Log::setEcho(false);
        // The sink captures this object's address and appends to its list. Lines below or beside
        // the Error level are dropped, so a reader's informational messages do not count as
        // faults.
        sink_ = sky::Log::addSink([this](const sky::LogLine& line) {
            if (line.level == sky::LogLevel::Error) lines_.push_back(line.text);
        });
    }
    // The sink has to go before the object does, or the log would call into a destroyed list.
    ~ErrorLines() {
        sky::Log::removeSink(sink_);
        sky::Log::setEcho(echo_);
    }
    // A copy would remove the same sink a second time and restore the echo too early, while the
    // sink would still write to the first object.
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;
    // Moves the lines out instead of copying them, so call it once, after the readers have run.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    bool echo_;
    int sink_;
    std::vector<std::string> lines_;
};

// The city descriptions the listed scenes build ("description" of every CityBuilder), by the
// scene file's JSON; a scene that cannot be read has its faults reported by the scene check.
void findCityDescriptions(const sky::Json& json, std::vector<std::string>& out) {
    // The type and the description must sit in the same object. For example {"type":
    // "CityBuilder", "description": "a.json"} adds "a.json", while a description under another
    // type is passed over. The string test comes before get, which throws on other kinds of value.
    if (json.is_object()) {
        const auto type = json.find("type");
        const auto description = json.find("description");
        if (type != json.end() && *type == "CityBuilder" && description != json.end() && description->is_string())
            out.push_back(description->get<std::string>());
    }
    // The search goes down through objects and arrays alike, so a builder is found at whatever
    // depth it is nested. The guard also ends the recursion: iterating a plain number or string
    // yields that same value again, and the function would call itself without end.
    if (json.is_structured())
        for (const auto& element : json) findCityDescriptions(element, out);
}

// Every configuration file read by its own reader, as the game reads it later.
void checkConfiguration(const std::filesystem::path& contentDir, std::vector<std::string>& faults) {
    // Has to exist before the readers run, since it catches just the lines logged during its
    // lifetime.
    ErrorLines errors;
    {
        // The readers below are not passed the content folder as an argument; this object supplies
        // it for the length of the block.
        sky::ContentFolderForCheck folder(contentDir.string());
        AdManager::checkConfigFile();
        // The result can be ignored: a false return means the faults were logged, and the sink has
        // them.
        GameUtilities::checkConfigFile();
        // A default-constructed component supplies the file name, so the check covers the default
        // file.
        VehicleControlConfig::readMode(VehicleControlConfig().file);
    }
    // Lines logged after this point no longer reach the faults. The two checks below do not depend
    // on that, as they hand their errors back through parameters.
    for (auto& line : errors.take()) faults.push_back(std::move(line));
    std::string error;
    // The ad behaviour's own reader, without the line the running game adds (that it goes on).
    const std::string behaviourFile = (contentDir / "config" / "ad_behaviour.json").string();
    sky::SceneErrors unread;
    sky::Json behaviourJson;
    sky::AdBehaviour behaviour;
    // The behaviour is interpreted only if the file parsed, so a syntax error gives the parser's
    // lines and no follow-up complaint about an empty value.
    if (!sky::readJsonFile(behaviourFile, behaviourJson, unread))
        for (const auto& line : unread.lines()) faults.push_back(line);
    else if (!sky::readAdBehaviour(behaviourJson, behaviour, error))
        faults.push_back(behaviourFile + ": " + error);
    if (!sky::KeyMap::load(contentDir / "config" / "keymap.json", error)) faults.push_back(error);
}

// Works in two passes: first it collects the description paths from the listed scenes, then it
// loads each distinct one. The loaded city is thrown away, as just the errors matter here.
void checkCities(const std::filesystem::path& contentDir, std::vector<std::string>& faults) {
    std::vector<std::string> descriptions;
    sky::SceneErrors ignored;
    sky::Json list;
    // contains is false for JSON that is not an object, so the indexing below is reached with a
    // real "scenes" entry. Returning quietly loses nothing for an unreadable list, which belongs
    // to the scene check.
    if (!sky::readJsonFile((contentDir / "scenes.json").string(), list, ignored) || !list.contains("scenes")) return;
    for (const auto& entry : list["scenes"]) {
        sky::Json scene;
        // The order of the tests matters: indexing a const entry needs an object that has the key,
        // and get needs a string. Entries that fail a test are skipped.
        if (entry.is_object() && entry.contains("file") && entry["file"].is_string() &&
            sky::readJsonFile(sky::joinPath(contentDir.string(), entry["file"].get<std::string>()), scene, ignored))
            findCityDescriptions(scene, descriptions);
    }
    // std::unique removes only neighbouring repeats, so the list is sorted first: b, a, b becomes
    // a, b, b and then a, b. A city shared by several scenes is thus loaded, and its faults
    // reported, once.
    std::sort(descriptions.begin(), descriptions.end());
    descriptions.erase(std::unique(descriptions.begin(), descriptions.end()), descriptions.end());
    for (const auto& description : descriptions) {
        // Fresh for each description, so lines from one city are not reported again with the next.
        sky::SceneErrors errors;
        sky::CityDescription city;
        if (!sky::loadCityDescription(sky::joinPath(contentDir.string(), description), city, errors))
            for (const auto& line : errors.lines()) faults.push_back(line);
    }
}

}  // namespace

// Returns the fault lines in a fixed order of steps: scenes, JSON syntax, configuration readers,
// cities. An empty list means that none of these steps found a fault.
std::vector<std::string> checkGameContent(const std::filesystem::path& contentDir) {
    std::vector<std::string> faults = sky::checkAllScenes(contentDir.string());
    std::error_code ec;
    std::vector<std::string> configs;
    // With the error code passed in, a missing config folder gives an empty range instead of an
    // exception. The iterator does not enter subfolders, and the extension must match ".json" in
    // lower case.
    for (const auto& entry : std::filesystem::directory_iterator(contentDir / "config", ec))
        if (entry.path().extension() == ".json") configs.push_back(entry.path().string());
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(configs.begin(), configs.end());
    // This pass tests syntax alone and discards the parsed value, so it also covers JSON files
    // that have no reader in this check.
    for (const auto& file : configs) {
        sky::SceneErrors errors;
        sky::Json parsed;
        if (!sky::readJsonFile(file, parsed, errors))
            for (const auto& line : errors.lines()) faults.push_back(line);
    }
    // A file that is not JSON was reported above; its reader would only say so again.
    std::vector<std::string> read;
    // These lines go to a list of their own so that they can be compared with what was already
    // reported.
    checkConfiguration(contentDir, read);
    checkCities(contentDir, read);
    // The search runs over the list as it grows, so repeats among the new lines are dropped as
    // well: with A already reported, B, A, B adds a single B. Only lines with identical text count
    // as repeats.
    for (auto& line : read)
        if (std::find(faults.begin(), faults.end(), line) == faults.end()) faults.push_back(std::move(line));
    return faults;
}

// Component types are registered before the first module is added to the engine. The registry is
// the global one, not one owned by the engine passed in.
void installGame(sky::Engine& engine, const GameRuntimeOptions& options) {
    registerGameComponents(sky::ComponentRegistry::global());
    sky::RuntimeOptions runtime;
    runtime.contentDir = options.contentDir;
    // An empty dataDir leaves prefsFile at the default that RuntimeOptions gives it; otherwise the
    // preferences go to prefs.db in that folder.
    if (!options.dataDir.empty()) runtime.prefsFile = options.dataDir / "prefs.db";
    sky::installEngineModules(engine, runtime);
    engine.addModule<sky::Tweens>();
}

}  // namespace skyrook
