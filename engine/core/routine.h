#pragma once
// Timed routines: C++20 coroutines that wait in game time.
//
//   Routine blink(SceneObject& o) { while (true) { o.hide(); co_await wait(0.5f); o.show(); co_await wait(0.5f); } }
//   component.start(blink(obj));
//
// `Component::start` runs the body at once up to its first co_await. The routine belongs to the
// component it was started on and ends when that component's object is hidden or destroyed.
// `co_await wait(s)` resumes in the routine stage of the first frame at which s seconds of game
// time (scaled by Time::scale) have passed; `wait(0)` resumes on the next frame.
#include "engine/core/std_gaps.h"
#include <exception>
#include <utility>

namespace sky {

class Routine {
public:
    struct promise_type {
        // Game time and frame at which the routine may resume; set by the awaiter of wait().
        double resumeAt = 0;
        long long resumeFrame = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    /// Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Awaitable of `co_await wait(seconds)`; seconds are game time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitForSeconds wait(float seconds) { return WaitForSeconds{seconds}; }
// Exact overloads, so that wait(0) and wait(2.0) never pick the C library's wait(int*).
inline WaitForSeconds wait(int seconds) { return WaitForSeconds{static_cast<float>(seconds)}; }
inline WaitForSeconds wait(double seconds) { return WaitForSeconds{static_cast<float>(seconds)}; }

}  // namespace sky
