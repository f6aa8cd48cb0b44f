// The city's description: parsing and reading it with its limits (the layout is built by the
// scene tests; here every value the reader lets through must stay within them).
#include <string>

#include "kits/citygen/city_description.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    sky::Json json;
    if (!fuzz::json(data, size, json)) return 0;
    sky::SceneErrors errors;
    sky::CityDescription city;
    sky::readCityDescription(json, "fuzz.json", city, errors);
    return 0;
}
