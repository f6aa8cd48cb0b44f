#pragma once
// Shows whether a sound switch is on or off, on the switch itself: its label reads `onText` or
// `offText` and its lamp lights in `onColor` or dims to `offColor`. It follows the sound it shows
// every frame, so it is right when its panel opens and after every press, whoever changed it:
//   - with `mutedSource` set: a music switch, off while that source is muted;
//   - without: the sound switch, off while the sound manager's global mute is on.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
class Image;
class Text;
}  // namespace sky

namespace skyrook {

class SoundSwitchLook : public sky::Component {
public:
    sky::Ref<sky::AudioSource> mutedSource;  // may be empty: then the global mute decides
    sky::Ref<sky::Text> label;
    std::string onText;
    std::string offText;
    sky::Ref<sky::Image> lamp;
    sky::Color onColor{0.3f, 0.9f, 0.4f, 1};
    sky::Color offColor{0.35f, 0.35f, 0.4f, 1};

    void onLateFrame() override;

    /// Whether the sound this switch shows is on.
    bool on() const;

    static void describe(sky::Schema<SoundSwitchLook>& s);
};

}  // namespace skyrook
