#pragma once
// Why the last wanted star was lit, shown by the stars: "A civilian was hurt", "An officer was
// hit" or "An officer is down", in `text` on the `panel` for `showSeconds` of game time, then the
// panel hides again. Put it on an object that stays shown (the stars' row); the panel starts
// hidden.
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Text;
}

namespace skyrook {

class StarReason : public sky::Component {
public:
    static constexpr std::string_view civilianHurt = "A civilian was hurt";
    static constexpr std::string_view officerHit = "An officer was hit";
    static constexpr std::string_view officerDown = "An officer is down";

    sky::Ref<sky::SceneObject> panel;
    sky::Ref<sky::Text> text;
    float showSeconds = 5;

    /// Shows `why` on the panel for `showSeconds`, from now.
    void show(std::string_view why);
    /// Hides the panel at once.
    void clear();
    /// What the panel says while it shows; empty once it has hidden.
    const std::string& showing() const { return showing_; }

    void onFrame() override;

    static void describe(sky::Schema<StarReason>& s);

private:
    std::string showing_;
    float left_ = 0;
};

}  // namespace skyrook
