// Sound clips: the inline clip form read as a scene field reads it, then rendered when it is
// accepted, at a low rate so that the longest clip the limits allow renders within the time limit.
#include <string>

#include "engine/audio/audio_clip.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    sky::Json json;
    if (!fuzz::json(data, size, json)) return 0;
    std::string error;
    if (auto clip = sky::AudioClip::fromJson(json, error)) clip->render(200);
    return 0;
}
