/*
 * Runs one timed routine from the scene's start to the menu: sound after 0.2 s, load after about
 * 2.2 s.
 */
#include "game/frontend/splash_screen.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scenes.h"

namespace skyrook {

void SplashScreen::describe(sky::Schema<SplashScreen>& s) { s.field("splash_Audio", &SplashScreen::splash_Audio); }

void SplashScreen::onStart() { start(GoingToMainMenu()); }

sky::Routine SplashScreen::GoingToMainMenu() {
    co_await sky::wait(0.2f);
    splash_Audio->play();
    // Gives the sound 2 s before the scene that holds this component is replaced.
    co_await sky::wait(2.0f);
    sky::Scenes::get().load("MainMenu");
}

}  // namespace skyrook
