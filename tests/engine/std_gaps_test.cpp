// The stand-ins for library parts the web build's C++ library lacks write what the library would.
#include "engine/core/std_gaps.h"

#include <gtest/gtest.h>

#include <charconv>

namespace {

template <class Number>
struct TextCase {
    Number value;
    const char* text;  // as std::to_chars writes it
};

// Natively the table is checked against the library itself; in the web build, where the library
// has no std::to_chars for numbers, the table alone says what is right.
template <class Number>
void expectLibraryText(const TextCase<Number>& c) {
    if constexpr (requires(char* p) { std::to_chars(p, p, c.value); }) {
        char buffer[64];
        EXPECT_EQ(std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, c.value).ptr), c.text);
    }
}

}  // namespace

// Forms of the same length (plain wins), one digit tipping the choice, floats read back through a
// double, the ends of the range: logs, records and ad requests write numbers this way.
TEST(ShortestText, ThePrintfFormWritesWhatTheLibraryWrites) {
    const TextCase<double> doubles[] = {
        {0.0, "0"}, {-0.0, "-0"}, {1.0, "1"}, {320.0, "320"}, {50.0, "50"}, {0.1, "0.1"}, {1e-4, "1e-04"},
        {1e-5, "1e-05"}, {1e5, "1e+05"}, {123456.0, "123456"}, {1234567.0, "1234567"}, {1e16, "1e+16"},
        {1e20, "1e+20"}, {123456.789, "123456.789"}, {-2.5, "-2.5"}, {37.7833, "37.7833"}, {122.4167, "122.4167"},
        {1.0 / 3, "0.3333333333333333"}, {1e300, "1e+300"}, {1e-300, "1e-300"}, {5e-324, "5e-324"}};
    for (const auto& c : doubles) {
        EXPECT_EQ(sky::shortestTextByPrintf(c.value), c.text) << c.text;
        expectLibraryText(c);
    }
    const TextCase<float> floats[] = {
        {0.0f, "0"}, {320.0f, "320"}, {50.0f, "50"}, {0.1f, "0.1"}, {1e-7f, "1e-07"}, {16.6666667f, "16.666666"},
        {3.4028235e38f, "3.4028235e+38"}, {0.3f, "0.3"}, {1e10f, "1e+10"}, {65504.0f, "65504"}, {-1.5e-3f, "-0.0015"}};
    for (const auto& c : floats) {
        EXPECT_EQ(sky::shortestTextByPrintf(c.value), c.text) << c.text;
        expectLibraryText(c);
    }
}
