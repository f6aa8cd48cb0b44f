#pragma once
// The hero's extras: a beacon that flashes the hero's material the faster the nearer the level's
// enemy is. Within 150 units the hero glows white for 0.3 s once every distance / 80 + 0.3 s of
// game time; from 150 units on the loop keeps running without glowing.
//
// The flashing runs as routines owned by the hero: hiding the hero ends them, and showing it again
// needs a new EmisionOnAndOff() call.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class MeshRenderer;
}

namespace skyrook {

class TpsPlayerController : public sky::Component {
public:
    /// The renderer whose material flashes. A material is a value owned by its renderer, so the
    /// hero names the renderer and the flash changes that renderer's `material` ("_EMISSION"
    /// keyword, "_EmissionColor" colour).
    sky::Ref<sky::MeshRenderer> tpsMaterial;
    /// World units from the hero to the current level's enemy, updated every frame. Keeps its last
    /// value while the enemy cannot be found.
    float distance = 0;

    /// Starts the first flashing loop.
    void onStart() override;
    void onFrame() override;

    /// Starts one more independent flashing loop on the hero; nothing while the hero is hidden.
    void EmisionOnAndOff();
    /// One run of the loop: waits distance / 80 s, glows for 0.3 s when nearer than 150 units,
    /// goes dark, then starts the next run on the hero (none when the hero is hidden by then).
    sky::Routine EmisionRun();

    static void describe(sky::Schema<TpsPlayerController>& s);

private:
    /// The gameplay controller's enemy of the current level, or nullptr after one error line
    /// (repeated only after the enemy has been found again).
    const sky::SceneObject* levelEnemy();

    bool enemyFound_ = false;  // distance was measured to an enemy this frame
    bool reported_ = false;    // the missing enemy has been logged
};

}  // namespace skyrook
