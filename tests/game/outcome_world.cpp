// The part of the outcome world that fills the registry's table.
#include "tests/game/outcome_world.h"

#include "game/state/game_manager.h"

namespace skyrook::testing {

void OutcomeWorld::build() {
    registry = &scene().create("GameManager").add<GameManager>();
    sky::SceneObject& hud = panel("HUD", true);
    registry->player_UI = panel("PlayerUI", true, &hud);
    registry->arrow_UI = panel("Arrow", true, &hud);
    registry->heroAction_Button = panel("HeroAction", true, &hud);
    registry->pause_Button = panel("Pause", true, &hud);
    registry->garabageCollector_UI = panel("Collected", true, &hud);
    sky::SceneObject& over = panel("GameOver", false, &hud);
    registry->gameOver_UI = over;
    registry->GO_Next_Button = panel("Next", true, &over);
    title = &scene().create("Title", &over).add<sky::Text>();
    totalCash = &scene().create("TotalCash", &over).add<sky::Text>();
    registry->rateUs_UI = panel("RateUs", false, &hud);
    registry->reviveDialog_UI = panel("Revive", false, &hud);
    registry->loading_UI = panel("Loading", false, &hud);

    results = &scene().create("Results").add<GameOverScript>();
    results->gameOverTitle_text = title;
    results->go_TotalCash_Text = totalCash;
    registry->_gameOverScript = results;

    // The countdown sits outside the HUD it writes to: the time-up offer hides the HUD, and
    // the more-time reward restarts the countdown before showing the HUD again.
    timer = &scene().create("Timer").add<Countdown>();
    timer->text = scene().create("Clock", registry->player_UI.get()).add<sky::Text>();
    timer->gameOverScript = results;
    registry->timer = timer;

    sky::SceneObject& sounds = scene().create("Sound");
    sounds.add<sky::AudioSource>();
    sound = &sounds.add<SoundMangerScript>();
    sound->gamePlay_AudioSource_Component = scene().create("GameplayMusic").add<sky::AudioSource>();
    sound->GameoverAudioSource_Component = scene().create("GameoverMusic").add<sky::AudioSource>();
    sound->levelComplete_Clip = sky::AudioClip::tone("levelComplete", 660, 0.5f);
    sound->levelFailed_Clip = sky::AudioClip::tone("levelFailed", 220, 0.5f);
    registry->_soundManager = sound;
}

}  // namespace skyrook::testing
