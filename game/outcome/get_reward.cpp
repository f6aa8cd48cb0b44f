#include "game/outcome/get_reward.h"

#include <algorithm>

namespace skyrook {

int GetReward::subscribe(Listener listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
}

void GetReward::unsubscribe(int handle) {
    std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

void GetReward::raise() {
    // A copy: a listener may subscribe or unsubscribe while it is told.
    const auto listeners = listeners_;
    for (const auto& [handle, listener] : listeners) {
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [h = handle](const auto& entry) { return entry.first == h; });
        if (stillThere) listener();
    }
}

}  // namespace skyrook
