#pragma once
// A test's engine stepped at the game's fixed frame time, with the objects of its scene found by
// path: the moves of every test that plays one of the game's own scenes headless.
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace sky::test {

class SceneSteps {
protected:
    static constexpr float frameTime = 1.0f / 60.0f;
    /// Made by the test (a new one per game it opens).
    std::unique_ptr<Engine> engine;

    static int framesIn(float seconds) { return static_cast<int>(std::lround(seconds / frameTime)); }
    void tick(int n) {
        for (int i = 0; i < n; ++i) engine->tick(frameTime);
    }
    void seconds(float s) { tick(framesIn(s)); }
    /// Steps frames until `done` holds, at most `limitSeconds` of them; whether it held.
    bool until(const std::function<bool()>& done, float limitSeconds) {
        for (int i = 0; i < framesIn(limitSeconds) && !done(); ++i) engine->tick(frameTime);
        return done();
    }
    /// The object at `path` in the current scene; throws, naming the path, when there is none.
    SceneObject& at(const std::string& path) {
        SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
};

}  // namespace sky::test
