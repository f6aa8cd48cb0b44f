#pragma once
// A list of code listeners that a character calls with its own scene object (death, damage).
// Scene files bind to the BindingList beside each event; code subscribes here.
#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace sky {

class CharacterEvent {
public:
    using Listener = std::function<void(SceneObject& character)>;

    /// Listeners run in the order they were added and live as long as the event's owner; a
    /// listener that may end first captures a Ref to itself and checks it.
    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    /// Calls every listener; one that throws is logged and the others still run.
    void raise(SceneObject& character) const;

private:
    std::vector<Listener> listeners_;
};

}  // namespace sky
