// Scenario scripts: reading and checking a script's text, without playing it.
#include <string>

#include "app/game_values.h"
#include "app/scenario.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const bool named = (skyrook::addGameScenarioValues(), true);
    (void)named;
    std::string error;
    skyrook::Scenario::parse("fuzz.scn", fuzz::text(data, size), error);
    return 0;
}
