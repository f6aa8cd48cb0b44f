#pragma once
// What the fuzz harnesses share: a quiet log, a scratch folder of the process, the game's
// component types, and the input as text, as parsed JSON or as a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/json_file.h"
#include "tests/support/temp_folder.h"

namespace fuzz {

/// Once per process: no log lines on the console (a line per input would drown the fuzzer's own).
inline void quietLog() {
    static const bool done = (sky::Log::setEcho(false), true);
    (void)done;
}

/// A folder of this process's own, emptied on every call.
inline std::filesystem::path freshScratch() {
    static const skyrook::testing::TempFolder folder("skyrook-fuzz");
    folder.empty();
    return folder.path();
}

inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

/// The input parsed as a hand-written JSON file is; false when it is not one.
inline bool json(const uint8_t* data, size_t size, sky::Json& out) {
    sky::SceneErrors errors;
    return sky::parseJsonText(text(data, size), "fuzz.json", out, errors);
}

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
