#pragma once
// The player's notice that progress is not being saved: put on an object with a Text, it shows
// kText there while the key-value store cannot save the run's progress to disk and an empty text
// otherwise, checked every frame so the notice goes away once a later save reaches the disk.
#include "engine/core/schema.h"

namespace sky {

class SaveNotice : public Component {
public:
    static constexpr const char* kText = "Progress is not being saved";

    void onCreate() override;
    void onFrame() override;

    static void describe(Schema<SaveNotice>& s);

private:
    void refresh();
};

}  // namespace sky
