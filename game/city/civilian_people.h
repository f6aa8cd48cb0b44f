#pragma once
// A pedestrian of the city: walks its patrol route as an AI character; scared, it screams and runs
// (patrol speed 1.5), and every 3 s checks whether the hero is farther than its AI controller's
// lose-target distance, to calm down to a slow walk (0.55).
//
// Scene binding: what scares a pedestrian calls CivilianStart_Running (see content/README.md).
#include <memory>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class AIController;
struct AudioClip;
class AudioSource;
class HeroController;
}  // namespace sky

namespace skyrook {

enum class CivilianGender { Male = 0, Female = 1, Police = 2, Don = 3, Fighter = 4 };

class CivilianPeople : public sky::Component {
public:
    /// The kind of civilian; the behaviour does not depend on it.
    CivilianGender civilianGender = CivilianGender::Male;
    sky::Ref<sky::AIController> aiContoller;
    /// The hero, found in the scene when it starts.
    sky::Ref<sky::HeroController> playerController;
    sky::Ref<sky::AudioSource> audio_Source;
    std::shared_ptr<const sky::AudioClip> screamingClip;

    /// Looks up the AI controller and audio source on its own object and the hero in the scene;
    /// each one missing writes its error line.
    void onStart() override;

    /// The scare: a scream, running, and a calm-down check 3 s later.
    void CivilianStart_Running();
    /// Waits 3 s; calms down when the hero is far enough, else checks again 3 s later.
    sky::Routine MakeCivilian_Clam();

    /// The AI's patrol speed while it runs after a scare.
    static constexpr float runningSpeed = 1.5f;

    static void describe(sky::Schema<CivilianPeople>& s);
};

}  // namespace skyrook
