// The city's description: parsing and reading it with its limits (the layout is built by the
// scene tests; here every value the reader lets through must stay within them).
#include <string>

#include "engine/scene/json_file.h"
#include "kits/citygen/city_description.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    sky::SceneErrors errors;
    sky::Json json;
    if (!sky::parseJsonText(fuzz::text(data, size), "fuzz.json", json, errors)) return 0;
    sky::CityDescription city;
    sky::readCityDescription(json, "fuzz.json", city, errors);
    return 0;
}
