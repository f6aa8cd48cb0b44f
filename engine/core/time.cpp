/*
 * Forwards every call to the current engine, which holds the clock, and keeps no state here;
 * without an engine, times read 0.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace sky {

float Time::delta() { return Engine::exists() ? Engine::current().delta() : 0.0f; }
float Time::realDelta() { return Engine::exists() ? Engine::current().realDelta() : 0.0f; }
double Time::time() { return Engine::exists() ? Engine::current().time() : 0.0; }
double Time::unscaledTime() { return Engine::exists() ? Engine::current().unscaledTime() : 0.0; }
long long Time::frame() { return Engine::exists() ? Engine::current().frame() : 0; }
// Falls back to 1, normal speed, since 0 would read as paused.
float Time::scale() { return Engine::exists() ? Engine::current().timeScale() : 1.0f; }
void Time::setScale(float scale) {
    // Without an engine the value is dropped, not stored for a later one.
    if (Engine::exists()) Engine::current().setTimeScale(scale);
}

}  // namespace sky
