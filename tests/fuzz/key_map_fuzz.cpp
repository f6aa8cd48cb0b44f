// The key map file.
#include <string>

#include "engine/ui/key_map.h"
#include "tests/fuzz/fuzz_support.h"

// Loads the input as a key map file; result and error text are ignored, so only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const std::filesystem::path file = fuzz::freshScratch() / "keymap.json";
    fuzz::writeFile(file, data, size);
    std::string error;
    sky::KeyMap::load(file, error);
    return 0;
}
