#pragma once
// The loading panel: cycles its loading messages while shown and starts the background load of
// `SceneName` when its animation says so.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class SceneLoad;
class Text;
}  // namespace sky

namespace skyrook {

class LoadingScript : public sky::Component {
public:
    sky::Ref<sky::Text> loadingText;
    sky::Ref<sky::Text> Percentage_Text;
    std::vector<std::string> loadingStrings;
    /// Index of the next message; never reset, so showing the panel again goes on from here.
    int stringCounter = 0;
    float textChangeDelay = 0;  // seconds of game time between two messages
    /// Scene to load; callers write it before they show the panel.
    std::string SceneName;
    int loadingPer = 0;

    /// Shown in `loadingText` when the scene cannot be loaded (a fault in its file); the game
    /// then returns to the main menu after kFailedLoadSeconds.
    static constexpr const char* kFailedText = "Loading failed";
    static constexpr float kFailedLoadSeconds = 3;

    /// Each time the panel is shown: starts the message cycle.
    void onEnable() override;
    /// Watches the load this panel started: a failed one is reported instead of loading forever.
    void onFrame() override;

    /// Shows the next message `textChangeDelay` from now, then goes on with the one after.
    sky::Routine ChangeLoading_Text();
    /// Loads `SceneName` in the background (an animation event); an empty name loads nothing.
    void LoadRequired_Scene();
    /// Sets the read-out to `i` followed by "%" (an animation event).
    void ChangePercentage(int i);

    static void describe(sky::Schema<LoadingScript>& s);

private:
    sky::Routine ReturnToMenu();

    std::shared_ptr<sky::SceneLoad> load_;
    bool failed_ = false;
};

}  // namespace skyrook
