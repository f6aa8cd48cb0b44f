#pragma once
// The loop that shows the window's frames. On the desktop it calls the frame function until that
// says stop, then returns. In the browser the frame function is the page's frame callback, called
// once for each frame the browser shows; this call never returns there (whatever it leaves on the
// stack is gone), and once the function says stop the page goes back to its start screen.
#include <functional>

namespace sky::desktop {

/// Calls `frame` once per shown frame until it returns false. On the desktop a frame starts no
/// sooner than `maxFramesPerSecond` allows (0: no cap); the browser paces frames itself.
void runFrameLoop(std::function<bool()> frame, int maxFramesPerSecond);

}  // namespace sky::desktop
