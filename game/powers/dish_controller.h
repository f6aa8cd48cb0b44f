#pragma once
// A satellite dish the hero can take over with the laser. The dish's rotating part is aimed by the
// dish view's two sliders; its beam object (the water hose's jet) is shown while the beam button is
// held. The object carrying this component is tagged "dish" so that the laser recognises it.
//
// Taking over: the laser sets the registry's `currentDish`, lets the gameplay camera glide towards
// `dishCamera` and calls `DishCameraDelayCall()` once per frame of contact; each call switches the
// player into the dish view 3 s (game time) later. Pending switches are never cancelled.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace skyrook {

class DishController : public sky::Component {
public:
    sky::Ref<sky::SceneObject> dish;        // the rotating part; the sliders set its local angles
    sky::Ref<sky::SceneObject> dishCamera;  // the dish's own camera, hidden until the dish view
    sky::Ref<sky::SceneObject> leser;       // the dish's beam (water jet)

    /// Sets the dish's local z angle to `value` degrees; x and y keep their values.
    void waterhoze_movment_updown(float value);
    /// Sets the dish's local y angle (yaw) to `value` degrees; x and z keep their values.
    void waterhoze_movment_leftright(float value);
    /// Schedules one switch into the dish view 3 s of game time from now.
    void DishCameraDelayCall();

    static void describe(sky::Schema<DishController>& s);

private:
    /// Switches into the view of whichever dish is current when the wait ends.
    sky::Routine DishCameraDelay();
};

}  // namespace skyrook
