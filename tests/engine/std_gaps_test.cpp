// The stand-ins for library parts the web build's C++ library lacks write what the library would.
#include "engine/core/std_gaps.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

template <class Number>
std::string byLibrary(Number value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

// Where the two forms are as long as each other, or one digit tips the choice, or a float is
// read back through a double: the web build writes numbers into logs and records as this does.
TEST(ShortestText, ThePrintfFormWritesWhatTheLibraryWrites) {
    const double doubles[] = {0.0, -0.0, 1.0, 320.0, 50.0, 0.1, 1e-4, 1e-5, 1e5, 123456.0, 1234567.0, 1e16, 1e20,
                              123456.789, -2.5, 37.7833, 122.4167, 1.0 / 3, 2.0 / 3, 1e300, 1e-300, 5e-324,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()};
    for (const double value : doubles) EXPECT_EQ(sky::shortestTextByPrintf(value), byLibrary(value)) << value;
    const float floats[] = {0.0f, 320.0f, 50.0f, 0.1f, 1e-7f, 16.6666667f, 3.4028235e38f, 1.17549435e-38f, 0.3f,
                            1e10f, 65504.0f, -1.5e-3f};
    for (const float value : floats) EXPECT_EQ(sky::shortestTextByPrintf(value), byLibrary(value)) << value;
}
