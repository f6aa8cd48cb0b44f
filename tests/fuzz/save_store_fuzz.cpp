// The save store: the input is the file found on disk at start. Opening, reading, writing and
// reopening never crash; a damaged file is moved aside, a sound one keeps what is written.
#include <cstdlib>

#include "engine/prefs/prefs_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto dir = fuzz::freshScratch();
    const auto file = dir / "prefs.db";
    fuzz::writeFile(file, data, size);
    {
        sky::PrefsStore store(file);
        store.read("cash", 0);
        store.contains("unlocklevel");
        store.write("cash", 60);
        store.erase("rateus");
        if (store.read("cash", 0) != 60) std::abort();
    }
    sky::PrefsStore reopened(file);
    if (reopened.progressSaved() && reopened.read("cash", 0) != 60) std::abort();  // written, so it must be there
    return 0;
}
