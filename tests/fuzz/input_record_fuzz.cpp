// Input records: reading a record's text, without replaying it.
#include <string>

#include "app/input_record.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::string error;
    skyrook::InputRecord::parse("fuzz.rec", fuzz::text(data, size), error);
    return 0;
}
