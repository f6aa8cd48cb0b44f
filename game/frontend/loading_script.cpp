#include "game/frontend/loading_script.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"
#include "game/state/game_constants.h"

namespace skyrook {

void LoadingScript::describe(sky::Schema<LoadingScript>& s) {
    s.field("loadingText", &LoadingScript::loadingText)
        .field("Percentage_Text", &LoadingScript::Percentage_Text)
        .field("loadingStrings", &LoadingScript::loadingStrings)
        .field("stringCounter", &LoadingScript::stringCounter)
        .field("textChangeDelay", &LoadingScript::textChangeDelay)
        .field("SceneName", &LoadingScript::SceneName)
        .field("loadingPer", &LoadingScript::loadingPer)
        .op("LoadRequired_Scene", &LoadingScript::LoadRequired_Scene)
        .op("ChangePercentage", &LoadingScript::ChangePercentage);
}

void LoadingScript::onEnable() { start(ChangeLoading_Text()); }

sky::Routine LoadingScript::ChangeLoading_Text() {
    co_await sky::wait(textChangeDelay);
    if (failed_) co_return;  // the failure stays on the panel
    if (stringCounter >= 0 && stringCounter < static_cast<int>(loadingStrings.size())) {
        loadingText->text = loadingStrings[stringCounter];
        ++stringCounter;
        start(ChangeLoading_Text());
    }
}

void LoadingScript::LoadRequired_Scene() {
    if (SceneName.empty()) {
        sky::Log::info("loading: no scene is named to load; nothing is loaded");
        return;
    }
    auto& scenes = sky::Scenes::get();
    // A switch asked for before (the result screens load by themselves) wins; this request is
    // then ignored, which is no failure of the load the player waits for.
    const bool first = !scenes.pending();
    auto load = scenes.loadInBackground(SceneName);
    if (first) load_ = std::move(load);
}

void LoadingScript::onFrame() {
    if (!load_ || !load_->done()) return;
    const bool failed = load_->failed();
    const std::string name = load_->name();
    load_.reset();
    if (!failed) return;
    // The scene's error lines are in the log already; the player sees that it failed.
    sky::Log::error("loading: scene \"" + name + "\" could not be loaded; back to the main menu in " +
                    std::to_string(static_cast<int>(kFailedLoadSeconds)) + " s");
    failed_ = true;
    if (auto* text = loadingText.tryGet()) text->text = kFailedText;
    if (auto* percentage = Percentage_Text.tryGet()) percentage->text = "";
    start(ReturnToMenu());
}

sky::Routine LoadingScript::ReturnToMenu() {
    co_await sky::wait(kFailedLoadSeconds);
    GameConstants::ResetAllStatic();
    sky::Scenes::get().load("MainMenu");
}

void LoadingScript::ChangePercentage(int i) { Percentage_Text->text = std::to_string(i) + "%"; }

}  // namespace skyrook
