#pragma once
// The few parts of the C++20 library that the WebAssembly build's older C++ library lacks or
// keeps elsewhere, behind one header: code includes this instead of them.
//
// Coroutines: that library has them only as <experimental/coroutine>, in std::experimental;
// they are the same types, so they are named into std here. Numbers as text: it has no
// std::to_chars for floating point, so shortestText stands in. Threads: the browser's build has
// std::thread but no threads to start, so kThreadsStart tells code that would start one.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

namespace sky {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsStart = false;
#else
inline constexpr bool kThreadsStart = true;
#endif

/// The shortest text of `value` that reads back as the same number, as printf would write it:
/// fewest significant digits, then the plain or the exponent form, whichever is shorter (plain
/// on a tie). This is what std::to_chars writes, for a library without it.
template <class Number>
std::string shortestTextByPrintf(Number value) {
    char exponentForm[48], plainForm[400];
    int digits = 1;
    for (;; ++digits) {
        std::snprintf(exponentForm, sizeof exponentForm, "%.*e", digits - 1, static_cast<double>(value));
        if (digits >= 17 || static_cast<Number>(std::strtod(exponentForm, nullptr)) == value) break;
    }
    const char* e = std::strchr(exponentForm, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    std::snprintf(plainForm, sizeof plainForm, "%.*f", std::max(0, digits - 1 - exponent), static_cast<double>(value));
    return std::strlen(plainForm) <= std::strlen(exponentForm) ? plainForm : exponentForm;
}

/// The shortest text of `value` that reads back as the same number, as std::to_chars writes it.
template <class Number>
std::string shortestText(Number value) {
    if constexpr (requires(char* p) { std::to_chars(p, p, value); }) {
        char buffer[48];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    } else {
        return shortestTextByPrintf(value);
    }
}

}  // namespace sky
