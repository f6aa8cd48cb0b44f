#pragma once
// The reward slider's announcement: a parameterless notification with any number of listeners.
// Listeners are told in the order they subscribed; one that unsubscribes while being told is not
// told again.
#include <functional>
#include <vector>

namespace skyrook {

class GetReward {
public:
    using Listener = std::function<void()>;

    /// Adds a listener; the returned handle takes it away again.
    int subscribe(Listener listener);
    void unsubscribe(int handle);
    /// Tells every listener; with none, nothing happens.
    void raise();
    /// Drops every listener (a new process has none).
    void clear() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
};

}  // namespace skyrook
