#include <chrono>
#include <thread>

#include "desktop/frame_loop.h"

namespace sky::desktop {

void runFrameLoop(std::function<bool()> frame, int maxFramesPerSecond) {
    using Clock = std::chrono::steady_clock;
    // Without vsync (a virtual display, a driver that ignores it) the menu would otherwise draw as
    // fast as the processors go.
    const auto least = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(maxFramesPerSecond > 0 ? 1.0 / maxFramesPerSecond : 0.0));
    for (Clock::time_point started = Clock::now();; started = Clock::now()) {
        if (!frame()) return;
        if (maxFramesPerSecond > 0) std::this_thread::sleep_until(started + least);
    }
}

}  // namespace sky::desktop
