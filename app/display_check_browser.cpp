#include <emscripten.h>

#include "app/options.h"

namespace skyrook {
namespace {

// A page in a browser has a canvas to draw in; node has none.
EM_JS(int, inBrowserPage, (), { return typeof document !== "undefined" ? 1 : 0; });

}  // namespace

bool noDisplay() { return inBrowserPage() == 0; }

}  // namespace skyrook
