#include <emscripten.h>

#include "desktop/frame_loop.h"

namespace sky::desktop {
namespace {

// The page (web/page.js) shows its start screen again.
EM_JS(void, endOfGame, (), {
    if (Module.gameEnded) Module.gameEnded();
});

void showFrame(void* function) {
    auto* frame = static_cast<std::function<bool()>*>(function);
    if ((*frame)()) return;
    emscripten_cancel_main_loop();
    delete frame;
    endOfGame();
}

}  // namespace

void runFrameLoop(std::function<bool()> frame, int) {
    // The frame function goes to the heap: the browser calls it long after this call has unwound.
    // Frames come with the browser's animation frames (0), and the call ends here (1).
    emscripten_set_main_loop_arg(showFrame, new std::function<bool()>(std::move(frame)), 0, 1);
}

}  // namespace sky::desktop
