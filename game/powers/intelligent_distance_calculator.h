#pragma once
// The objective's distance arrow on the HUD. While the level's target is in front of the camera
// and within the screen's width, a marker image floats 50 screen pixels above the target with a
// distance text; otherwise the marker is hidden and a 2D arrow turns towards the target with its
// own distance text. Distances are whole units ("125m"), halves rounded to the even neighbour.
//
// Placing the marker: its UiRect's anchored position (its object's local position) is set to the
// canvas point of the marker's screen position. The scene therefore gives `destinatonImage` a
// UiRect anchored at the lower-left corner (anchorMin = anchorMax = (0, 0)) of a parent that spans
// the whole canvas unscaled (a HUD root without a UiRect, or one that fills the canvas), so that
// the anchored position is the canvas point itself.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Image;
class Text;
}  // namespace sky

namespace skyrook {

class IntelligentDistanceCalculator : public sky::Component {
public:
    /// Carries the gameplay camera; the distance and the arrow follow the view the player has
    /// (the main camera, a vehicle's while driving) and fall back on this one.
    sky::Ref<sky::SceneObject> playerCamera;
    sky::Ref<sky::SceneObject> targetDestination;  // may be empty: then nothing on the HUD changes
    sky::Ref<sky::SceneObject> arrow2D_Object;     // turned about its z axis towards the target
    sky::Ref<sky::Image> arrowImage;
    sky::Ref<sky::Image> destinatonImage;  // the on-screen marker
    sky::Ref<sky::Text> distanceWithArrow_Text;
    sky::Ref<sky::Text> distanceOnDestination_Text;
    /// The target's last screen position: pixels x, y from the bottom-left; z the depth in metres.
    sky::Vec3 destinationPosition{0, 0, 0};
    /// The last distance from the camera to the target, world units.
    float totalDistance = 0;

    void onFrame() override;

    static void describe(sky::Schema<IntelligentDistanceCalculator>& s);

private:
    void pointArrowAt(const sky::SceneObject& camera, sky::Vec3 target);
    void placeMarkerAt(sky::Vec3 screenPoint);
};

}  // namespace skyrook
