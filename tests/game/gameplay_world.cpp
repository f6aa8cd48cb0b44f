// The parts of the gameplay world that fill the registry's table.
#include "tests/game/gameplay_world.h"

#include "game/state/game_manager.h"

namespace skyrook::testing {

// Order matters here. The registry comes first because the helpers write into its fields, and
// buildHud comes before buildArrow and buildOutcome, which look up HUD objects by path. Call it
// once per world: the helpers append to levels, spawns, enemies and stars, so a second call would
// leave 20 levels.
void GameplayWorld::build() {
    registry = &scene().create("GameManager").add<GameManager>();
    buildHud();
    buildHero();
    buildArrow();
    buildOutcome();
    buildLevels();
    // The position in this list is the index driveInto takes: 0 is FinishA at x = 100, 1 is
    // FinishB at x = 200. Their boxes are 4 wide, so they stay well apart.
    finishes = {&finishPoint("FinishA", {100, 0, 0}), &finishPoint("FinishB", {200, 0, 0})};

    sky::SceneObject& controller = scene().create("GamePlayController");
    wakeUp = &scene().create("WakeUp", &controller).add<sky::AnimationPlayer>();
    wakeUp->playOnStart = false;
    wakeUp->clips = {sky::AnimationClip{"WakeUp", 2.0f, false, 1.0f, {}, {}}};
    play = &controller.add<GamePlayScript>();
    play->wakeUp_Animation = wakeUp;
    // The lists are copied in creation order, so entry 0 belongs to Level1 and entry 9 to Level10.
    // A level's content, spawn point and enemy must keep the same index.
    for (auto* l : levels) play->LevelsObject.push_back(l);
    for (auto* s : spawns) play->LevelSpawnPoint.push_back(s);
    for (auto* e : enemies) play->levelEnemies.push_back(e);
    for (auto* s : stars) play->policeStars.push_back(s);
    // text() dereferences what find() returns, so these paths must match the names given in
    // buildHud. ObjectiveDialog has no HUD prefix because it is created without a parent.
    play->objective_Text = text("ObjectiveDialog/Objective");
    play->day_Text = text("HUD/PlayerUI/Day");
    play->objective_Dialog = find("ObjectiveDialog");
    play->pauseHint = find("HUD/PlayerUI/PauseHint");
    play->inventroyHint = find("HUD/InventoryHint");
    play->pauseButton = find("HUD/PauseButton");
    registry->_gamePlayScript = play;
}

void GameplayWorld::buildHud() {
    sky::SceneObject& hud = scene().create("HUD");
    sky::SceneObject& player = panel("PlayerUI", &hud);
    registry->player_UI = &player;
    registry->cash_Text = &label("Cash", &player);
    // The returned label is dropped because build() fetches it later by its path.
    label("Day", &player);
    panel("PauseHint", &player);
    registry->pauseDialog_UI = &panel("PauseDialog", &hud, false);
    registry->arrow_UI = &panel("Arrow", &hud);
    // Two registry fields refer to the same button, so both must be set together.
    registry->pause_Button = registry->pauseButton = &panel("PauseButton", &hud, false);
    registry->heroAction_Button = &panel("HeroAction", &hud);
    registry->garabageCollector_UI = &panel("Collected", &hud);
    registry->rateUs_UI = &panel("RateUs", &hud, false);
    registry->reviveDialog_UI = &panel("Revive", &hud, false);
    panel("InventoryHint", &hud, false);
    for (int i = 0; i < 3; ++i) stars.push_back(&panel("Star" + std::to_string(i), &hud, false));
    // Only the panel itself starts hidden; its children are created as shown.
    sky::SceneObject& result = panel("GameOver", &hud, false);
    registry->gameOver_UI = &result;
    registry->GO_Next_Button = &panel("Next", &result);
    label("Title", &result);
    label("TotalCash", &result);
    sky::SceneObject& overlay = panel("Loading", &hud, false);
    loading = &overlay.add<LoadingScript>();
    registry->loading_UI = &overlay;
    registry->_loadingScript = loading;
    sky::SceneObject& dialog = panel("ObjectiveDialog", nullptr, false);
    label("Objective", &dialog);
}

void GameplayWorld::buildHero() {
    sky::SceneObject& o = scene().create("Hero");
    heroLook = &o.add<sky::MeshRenderer>();
    hero = &o.add<TpsPlayerController>();
    hero->tpsMaterial = heroLook;
    // Both fields hold the one hero, whichever name a reader uses.
    registry->tpsPlayerController = registry->_tpsPlayerContoller = hero;
}

void GameplayWorld::buildArrow() {
    sky::SceneObject& camera = scene().create("TpsCamera");
    camera.add<sky::Camera>();
    registry->tpsCamera = &camera;
    // Dereferenced unchecked, so buildHud must already have created this panel.
    sky::SceneObject& hud = *find("HUD/Arrow");
    sky::SceneObject& turned = panel("Pointer", &hud);
    // The script sits on the Arrow panel itself, while the object it is given as its arrow is the
    // child Pointer.
    arrow = &hud.add<IntelligentDistanceCalculator>();
    arrow->playerCamera = &camera;
    arrow->arrow2D_Object = &turned;
    arrow->arrowImage = &turned.add<sky::Image>();
    arrow->distanceWithArrow_Text = &label("PointerDistance", &hud);
    sky::SceneObject& marker = panel("Marker", &hud);
    arrow->destinatonImage = &marker.add<sky::Image>();
    arrow->distanceOnDestination_Text = &label("MarkerDistance", &marker);
    registry->IntelligentDistance = arrow;
}

void GameplayWorld::buildOutcome() {
    sky::SceneObject& o = scene().create("Outcome");
    gameOver = &o.add<GameOverScript>();
    gameOver->gameOverTitle_text = text("HUD/GameOver/Title");
    gameOver->go_TotalCash_Text = text("HUD/GameOver/TotalCash");
    registry->_gameOverScript = gameOver;
    sky::SceneObject& sound = scene().create("Sound");
    auto& sounds = sound.add<SoundMangerScript>();
    sound.add<sky::AudioSource>();
    // Music and jingle each get a source on their own child object, separate from the one on
    // Sound.
    sounds.gamePlay_AudioSource_Component = &scene().create("Music", &sound).add<sky::AudioSource>();
    sounds.GameoverAudioSource_Component = &scene().create("Jingle", &sound).add<sky::AudioSource>();
    registry->_soundManager = &sounds;
}

}  // namespace skyrook::testing
