#pragma once
// What a character's hits look like (it changes nothing of the play): each damage flashes the
// character's meshes in `flashColor` for `flashSeconds` and pulses the screen-edge strips, when
// there are any. While the character is dead, `downMessage` shows and `fade` darkens the screen;
// both go when its health comes back (the respawn). With `fadeBodyAfter` at 0 or more, the dead
// character's meshes fade out that many seconds after the death and are then switched off, until
// the health comes back.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Health;
class Image;
class MeshRenderer;
}  // namespace sky

namespace skyrook {

class HitFeedback : public sky::Component {
public:
    sky::Ref<sky::Health> health;
    std::vector<sky::Ref<sky::MeshRenderer>> meshes;
    sky::Color flashColor{1, 0.1f, 0.1f, 1};
    float flashSeconds = 0.25f;
    std::vector<sky::Ref<sky::Image>> edgePulse;  // the screen-edge strips; may be none
    sky::Ref<sky::SceneObject> downMessage;  // may be empty
    sky::Ref<sky::Image> fade;               // may be empty
    float fadeBodyAfter = -1;  // seconds; below 0 the body stays
    float fadeBodySeconds = 1;

    void onStart() override;
    void onFrame() override;

    /// Seconds left of the current flash.
    float flashing() const { return flash_; }

    static void describe(sky::Schema<HitFeedback>& s);

private:
    void hit();
    void paint(float flashShare, float alpha);

    std::vector<sky::Color> colours_;  // each mesh's own colour
    float flash_ = 0;
    float pulse_ = 0;
    float deadFor_ = -1;  // seconds since the death; below 0 while alive
    float darkness_ = 0;
};

}  // namespace skyrook
