#include "game/frontend/loading_script.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"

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
    sky::Scenes::get().loadInBackground(SceneName);
}

void LoadingScript::ChangePercentage(int i) { Percentage_Text->text = std::to_string(i) + "%"; }

}  // namespace skyrook
