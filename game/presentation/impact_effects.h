#pragma once
// The heavy moments of play, seen and felt (they change nothing of the play): a burst of glowing
// pieces flying out of the spot and a short shake of the camera the player sees through.
//   - impact(): a heavy blow (a shoved car hitting a wall, a car landing from a height; see
//     ImpactWatch): orange sparks, shake by the blow's strength;
//   - Felled(): a gangster goes down: a red burst at his chest, a light shake;
//   - CelebrateAt(): a car counted at a finish point: a big green burst over it.
// The bursts come from a pool (`bursts`, each an object whose children are the pieces, with
// meshes); when all are playing the oldest is taken again. The shake moves the main camera's view
// by up to `maxShake` metres, fading over
// `shakeSeconds`: only the picture moves (the camera's view offset), nothing in the world. The
// scene's effects object holds the one instance that others reach.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class Camera;
}

namespace skyrook {

class ImpactEffects : public sky::Component {
public:
    std::vector<sky::Ref<sky::SceneObject>> bursts;
    float burstSeconds = 0.9f;
    float shakeSeconds = 0.4f;
    float maxShake = 0.35f;  // metres
    sky::Color sparkColor{1, 0.7f, 0.25f, 1};
    sky::Color felledColor{1, 0.25f, 0.2f, 1};
    sky::Color celebrateColor{0.45f, 1, 0.4f, 1};

    /// The effects of the running scene; nullptr when it has none.
    static ImpactEffects* current();

    /// A heavy blow at `at`, of `strength` 0..1.
    void impact(sky::Vec3 at, float strength);
    void Felled(sky::SceneObject& who);
    void CelebrateAt(sky::SceneObject& finishPoint);
    /// A burst of pieces flying `size` metres or so from `at`.
    void burst(sky::Vec3 at, float size, sky::Color color);
    /// Shakes the camera by `strength` 0..1 (a stronger shake than the one running replaces it).
    void shake(float strength);

    /// 0..1: the shake now.
    float shaking() const { return shake_; }
    /// Bursts playing now.
    int burstsPlaying() const;

    void onEnable() override;
    void onStart() override;
    void onLateFrame() override;

    static void describe(sky::Schema<ImpactEffects>& s);

private:
    struct Playing {
        sky::Vec3 at{0, 0, 0};
        float size = 1;
        float age = -1;  // seconds; below 0 while the burst is free
        sky::Color color;
    };
    void pose(size_t burst);

    std::vector<Playing> playing_;
    sky::Ref<sky::Camera> shaken_;  // the camera whose view the shake moves
    float shake_ = 0;
    float clock_ = 0;
};

}  // namespace skyrook
