// Engine-wide state belongs to the engine: what one engine changed, the next one does not see, and
// a scene load within one engine keeps it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"
#include "engine/platform/platform.h"

using namespace sky;

namespace {

// Each row pairs one mutation with two probes, so a single test body can cover unrelated services.
// `change` has to move the value away from its default; otherwise `changed` and `clean` could both
// hold and the row would prove nothing.
struct Service {
    const char* name;
    std::function<void()> change;
    std::function<bool()> changed;  // true after `change`
    std::function<bool()> clean;    // true in a new engine
};

// Built once, on the first call. The lambdas capture nothing and look the state up when they run,
// so the same rows work for whichever engine exists at that moment.
const std::vector<Service>& services() {
    static const std::vector<Service> table = {
        {"screen size", [] { Screen::setSize(640, 480); },
         [] { return Screen::width() == 640 && Screen::height() == 480; },
         [] { return Screen::width() == Screen::referenceWidth && Screen::height() == Screen::referenceHeight; }},
        {"master volume", [] { AudioListener::setVolume(0.25f); }, [] { return AudioListener::volume() == 0.25f; },
         [] { return AudioListener::volume() == 1.0f; }},
        {"virtual axes",
         [] {
             // Registration comes first because setting an unknown axis is refused and makes none.
             VirtualAxes::registerAxis("Horizontal");
             VirtualAxes::set("Horizontal", -0.5f);
         },
         [] { return VirtualAxes::value("Horizontal") == -0.5f; }, [] { return VirtualAxes::all().empty(); }},
        {"platform",
         [] {
             Platform::openUrl("https://example.org/");
             // Only a request is recorded here: the test goes on ticking the same engine
             // afterwards.
             Platform::quit();
         },
         [] { return Platform::quitRequested() && Platform::openedUrls().size() == 1; },
         [] { return !Platform::quitRequested() && !Platform::desktop() && Platform::openedUrls().empty(); }},
        {"time scale", [] { Time::setScale(0.5f); }, [] { return Time::scale() == 0.5f; },
         [] { return Time::scale() == 1.0f; }},
    };
    return table;
}

}  // namespace

TEST(EngineState, KeptAcrossSceneLoadsAndNotSeenByTheNextEngine) {
    for (const Service& s : services()) {
        SCOPED_TRACE(s.name);
        {
            // The inner scope destroys this engine before the next one is built, so the two never
            // overlap.
            Engine first;
            EXPECT_TRUE(s.clean());
            s.change();
            // Fatal on failure, since the check after the scene load means nothing if the change
            // never took hold.
            ASSERT_TRUE(s.changed());
            first.replaceScene("Next");
            first.tick(0.1f);
            EXPECT_TRUE(s.changed()) << "a scene load keeps the engine's state";
        }
        Engine next;
        EXPECT_TRUE(s.clean()) << "a new engine starts clean";
    }
}

TEST(EngineState, WithNoEngineADefaultStateThatNoEngineSees) {
    // With an engine alive, the calls below would write to its state instead of the default one.
    ASSERT_FALSE(Engine::exists());
    Screen::setSize(320, 200);
    VirtualAxes::registerAxis("Vertical");
    {
        Engine engine;
        EXPECT_EQ(Screen::width(), Screen::referenceWidth);
        EXPECT_FALSE(VirtualAxes::exists("Vertical"));
        Screen::setSize(800, 600);
    }
    // The width went 320, then the reference width inside the engine, then 800; 320 shows that the
    // engine's write never reached the default state.
    EXPECT_EQ(Screen::width(), 320) << "the engine's size went with it";
    EXPECT_TRUE(VirtualAxes::exists("Vertical"));
    // The default state lives as long as the process: leave it as found.
    Screen::setSize(Screen::referenceWidth, Screen::referenceHeight);
    VirtualAxes::remove("Vertical");
}

TEST(EngineState, EachKindHasItsOwnStateMadeOnFirstUse) {
    struct Counter {
        int value = 7;
    };
    // Same layout as Counter but a distinct type, so the test shows that state is looked up by
    // type.
    struct Other {
        int value = 7;
    };
    Engine engine;
    engineState<Counter>().value = 1;
    EXPECT_EQ(engine.state<Other>().value, 7) << "another kind is not touched";
    // Comparing addresses proves that both routes lead to one object, which equal values alone
    // would not.
    EXPECT_EQ(&engineState<Counter>(), &engine.state<Counter>());
    EXPECT_EQ(engine.state<Counter>().value, 1);
}
