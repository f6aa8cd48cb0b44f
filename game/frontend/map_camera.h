#pragma once
// The mini-map: a top-down orthographic camera hanging 50 units above its parent. The player pans
// it with the virtual axes "Map X" and "Map Y" (an axis that is not registered reads 0), zooms it
// with two buttons and recentres it; the map's buttons open and close it.
//
// Panning accumulates every frame, open or not: "Map Y" moves the camera along the parent's x
// axis, "Map X" along the parent's negative z axis. Zoom steps of 1 are always counted in
// `zoomCurretnValue` but reach the camera only while the new value stays below 50 (zooming in,
// which widens the view) or above 5 (zooming out).
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class Camera;
}

namespace skyrook {

class MapCamera : public sky::Component {
public:
    sky::Ref<sky::Camera> mapCamera;  // enabled while the map is open
    float sensitivity = 1;            // pan units per frame for an axis value of 1
    float x = 0;                      // accumulated "Map X" offset
    float y = 0;                      // accumulated "Map Y" offset
    float speed = 0.1f;               // share of the remaining way per frame while `smooth`
    sky::Vec3 newPosition{0, 0, 0};   // last frame's target local position
    bool smooth = false;
    float zoomCurretnValue = 0;  // the camera's orthographic size from the scene's start on

    /// Hangs the camera 50 units above its parent and takes the zoom from the camera.
    void onStart() override;
    void onFrame() override;

    /// Opens the map and recentres it.
    void ShowMap();
    /// Closes the map; pan and zoom are kept.
    void CloseMap();
    /// Recentres the map above its parent.
    void FindCurrentLocation();
    void ZoomIn();
    void ZoomOut();

    static void describe(sky::Schema<MapCamera>& s);
};

}  // namespace skyrook
