#pragma once
// One event of the ad SDK: a list of handlers that the SDK calls when something happened to an ad.
//
// Subscribing returns a handle; unsubscribing with it removes that handler. Handles are unique
// across every event of the process, so a handle given to the wrong event removes nothing. An
// event raised while nobody is subscribed is lost; nothing is replayed to a later subscriber.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace sky {

/// Handle of one subscription; 0 is never handed out.
using Subscription = std::uint64_t;

/// The next free subscription handle.
Subscription nextSubscription();

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// `name` appears in the error line of a handler that fails.
    explicit AdEvent(std::string name) : name_(std::move(name)) {}

    /// Adds a handler; it is called for every later raise until unsubscribed.
    Subscription subscribe(Handler handler) {
        const Subscription id = nextSubscription();
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    /// Removes the handler of `id`; an unknown or already removed handle is ignored.
    void unsubscribe(Subscription id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    int subscriberCount() const { return static_cast<int>(handlers_.size()); }
    /// Drops every handler (test fixtures).
    void clear() { handlers_.clear(); }

    /// Calls every handler in subscription order. The SDK raises events on the main loop only;
    /// tests may raise them to drive a listener. A handler added during the raise waits for the
    /// next one, a handler removed during the raise is not called, and a handler that throws
    /// writes one error line while the others still run.
    void raise(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& [id, handler] : snapshot) {
            if (!subscribed(id)) continue;
            const auto& call = handler;  // named again: clang 14 cannot capture a structured binding
            Engine::guard("ad event " + name_, [&] { call(args...); });
        }
    }

private:
    bool subscribed(Subscription id) const {
        return std::any_of(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; });
    }

    std::string name_;
    std::vector<std::pair<Subscription, Handler>> handlers_;
};

}  // namespace sky
