#pragma once
// On the hero: while the kit's get-in button shows because he stands within reach of a vehicle,
// a prompt floats over that vehicle on the HUD, so that the player sees which one the button
// takes and that it is within reach. The prompt follows the vehicle's screen position `lift`
// metres above its origin and hides when the button goes, when the hero steps out of reach or
// when the vehicle is behind the camera.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class GetInPrompt : public sky::Component {
public:
    sky::Ref<sky::SceneObject> getInButton;  // the kit's get-in button
    sky::Ref<sky::SceneObject> prompt;       // a HUD label with a UiRect, anchored at the bottom left
    float lift = 2.4f;                        // metres above the vehicle's origin

    void onTriggerStay(sky::Collider& other) override;
    void onTriggerEnd(sky::Collider& other) override;
    void onLateFrame() override;

    /// The vehicle the prompt stands over; nullptr while none is within reach.
    const sky::SceneObject* vehicle() const { return vehicle_.tryGet(); }

    static void describe(sky::Schema<GetInPrompt>& s);

private:
    sky::Ref<sky::SceneObject> vehicle_;
};

}  // namespace skyrook
