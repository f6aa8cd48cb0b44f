/*
 * Turns two axes into a local position each frame and steps the camera's orthographic size on
 * request. FindCurrentLocation only zeroes the pan offsets; the next onFrame makes the move.
 * onStart has to run before the zoom operations, since it loads their counter from the camera.
 */
#include "game/frontend/map_camera.h"

#include "engine/input/virtual_axes.h"
#include "engine/render/camera.h"

namespace skyrook {
namespace {

constexpr float hangHeight = 50;
constexpr float widestZoom = 50;   // zoom values from here up are not applied
constexpr float narrowestZoom = 5;  // zoom values from here down are not applied

}  // namespace

void MapCamera::onStart() {
    object().setLocalPosition({0, hangHeight, 0});
    zoomCurretnValue = mapCamera->orthographicSize;
}

void MapCamera::onFrame() {
    x += sky::VirtualAxes::value("Map X") * sensitivity;
    y += sky::VirtualAxes::value("Map Y") * sensitivity;
    // With sensitivity 1, ten frames of "Map X" at 1 give x = 10 and, with y at 0, the target (0,
    // 50, -10).
    newPosition = {y, hangHeight, -x};
    sky::SceneObject& self = object();
    // At speed 0.1 a camera 10 units from a fixed target moves 1 unit, then 0.9, so it glides in
    // ever smaller steps.
    self.setLocalPosition(smooth ? sky::lerp(self.localPosition(), newPosition, speed) : newPosition);
}

void MapCamera::ShowMap() {
    mapCamera->setEnabled(true);
    FindCurrentLocation();
}

void MapCamera::CloseMap() { mapCamera->setEnabled(false); }

void MapCamera::FindCurrentLocation() {
    x = 0;
    y = 0;
}

void MapCamera::ZoomIn() {
    zoomCurretnValue += 1;
    // The comparison is strict: 48 steps to 49 and is applied, 49 steps to 50 and leaves the
    // camera at 49.
    if (zoomCurretnValue < widestZoom) mapCamera->orthographicSize = zoomCurretnValue;
}

void MapCamera::ZoomOut() {
    zoomCurretnValue -= 1;
    if (zoomCurretnValue > narrowestZoom) mapCamera->orthographicSize = zoomCurretnValue;
}

void MapCamera::describe(sky::Schema<MapCamera>& s) {
    s.field("mapCamera", &MapCamera::mapCamera)
        .field("sensitivity", &MapCamera::sensitivity)
        .field("x", &MapCamera::x)
        .field("y", &MapCamera::y)
        .field("speed", &MapCamera::speed)
        .field("newPosition", &MapCamera::newPosition)
        .field("smooth", &MapCamera::smooth)
        .field("zoomCurretnValue", &MapCamera::zoomCurretnValue);
    s.op("ShowMap", &MapCamera::ShowMap)
        .op("CloseMap", &MapCamera::CloseMap)
        .op("FindCurrentLocation", &MapCamera::FindCurrentLocation)
        .op("ZoomIn", &MapCamera::ZoomIn)
        .op("ZoomOut", &MapCamera::ZoomOut);
}

}  // namespace skyrook
