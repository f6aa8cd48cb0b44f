// Command-line flags: the input split at zero bytes into the arguments after the program name.
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"skyrook"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    std::string error;
    skyrook::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
    return 0;
}
