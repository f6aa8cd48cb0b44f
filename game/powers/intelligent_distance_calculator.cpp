#include "game/powers/intelligent_distance_calculator.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace skyrook {
namespace {

constexpr float radiansToDegrees = 57.29578f;
constexpr float nearestOnScreenDepth = 1;  // metres; nearer counts as off screen
constexpr float blankBelow = 3;            // units; the marker shows no number nearer than this
constexpr float markerLift = 50;           // screen pixels above the target

// Halves go to the even neighbour: 2.5 gives "2m" and 3.5 gives "4m".
std::string metres(float distance) { return std::to_string(sky::roundHalfEven(distance)) + "m"; }

}  // namespace

void IntelligentDistanceCalculator::onFrame() {
    const sky::SceneObject* target = targetDestination.tryGet();
    if (target == nullptr) return;
    // The player sees through the scene's main camera: the vehicle's while driving, the gameplay
    // camera on foot. With none shown (between two views) the scene's own camera stands in.
    const sky::Camera* camera = sky::Camera::main();
    if (camera == nullptr) {
        camera = playerCamera->get<sky::Camera>();
        if (camera == nullptr) throw sky::MissingReference("playerCamera " + playerCamera->path() + " has no Camera");
    }
    const sky::SceneObject& cameraObject = camera->object();

    const sky::Vec3 goal = target->position();
    totalDistance = glm::distance(cameraObject.position(), goal);
    const sky::Vec3 view = camera->worldToViewportPoint(goal);
    // Only the width and the depth decide; a target above or below the view still gets the marker.
    const bool offScreen = view.x < 0 || view.x > 1 || view.z < nearestOnScreenDepth;
    if (offScreen) {
        arrowImage->object().show();
        distanceWithArrow_Text->object().show();
        destinatonImage->object().hide();
        pointArrowAt(cameraObject, goal);
        distanceWithArrow_Text->text = metres(totalDistance);
    } else {
        destinatonImage->object().show();
        arrowImage->object().hide();
        distanceOnDestination_Text->text = totalDistance < blankBelow ? " " : metres(totalDistance);
        distanceWithArrow_Text->object().hide();
        destinationPosition = camera->worldToScreenPoint(goal);
        placeMarkerAt(destinationPosition);
    }
}

void IntelligentDistanceCalculator::pointArrowAt(const sky::SceneObject& camera, sky::Vec3 target) {
    const sky::Vec3 p = camera.inverseTransformPoint(target);
    // The angle is measured in the camera's frame from a point 3 units ahead of it, and height is
    // ignored. A target at x 5, z 8 gives atan2(5, 5), which is 45 degrees; one at x 0, z -7 gives
    // 180.
    const float angle = std::atan2(p.x, p.z - 3) * radiansToDegrees;
    arrow2D_Object->setLocalEulerAngles({0, 180, angle});
}

void IntelligentDistanceCalculator::placeMarkerAt(sky::Vec3 screenPoint) {
    sky::SceneObject& marker = destinatonImage->object();
    sky::UiRect* rect = marker.get<sky::UiRect>();
    if (rect == nullptr) throw sky::MissingReference("destinatonImage " + marker.path() + " has no UiRect");
    // The lift is added before the conversion, so it stays 50 screen pixels whatever the canvas
    // scale is.
    rect->setAnchoredPosition(sky::screenToCanvas({screenPoint.x, screenPoint.y + markerLift}));
}

void IntelligentDistanceCalculator::describe(sky::Schema<IntelligentDistanceCalculator>& s) {
    s.field("playerCamera", &IntelligentDistanceCalculator::playerCamera)
        .field("targetDestination", &IntelligentDistanceCalculator::targetDestination)
        .field("arrow2D_Object", &IntelligentDistanceCalculator::arrow2D_Object)
        .field("arrowImage", &IntelligentDistanceCalculator::arrowImage)
        .field("destinatonImage", &IntelligentDistanceCalculator::destinatonImage)
        .field("distanceWithArrow_Text", &IntelligentDistanceCalculator::distanceWithArrow_Text)
        .field("distanceOnDestination_Text", &IntelligentDistanceCalculator::distanceOnDestination_Text)
        .field("destinationPosition", &IntelligentDistanceCalculator::destinationPosition)
        .field("totalDistance", &IntelligentDistanceCalculator::totalDistance);
}

}  // namespace skyrook
