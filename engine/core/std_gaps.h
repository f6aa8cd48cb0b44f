#pragma once
// The few parts of the C++20 library that the WebAssembly build's older C++ library lacks or
// keeps elsewhere, behind one header: code includes this instead of them.
//
// Coroutines: that library has them only as <experimental/coroutine>, in std::experimental;
// they are the same types, so they are named into std here. Numbers as text: it has no
// std::to_chars for floating point, so shortestText stands in. Threads: the browser's build has
// std::thread but no threads to start, so kThreadsStart tells code that would start one.
#include <charconv>
#include <cstdio>
#include <cstdlib>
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

/// The shortest text of `value` that reads back as the same number, as std::to_chars writes it.
template <class Number>
std::string shortestText(Number value) {
    char buffer[48];
    if constexpr (requires(char* p) { std::to_chars(p, p, value); }) {
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    } else {
        for (int digits = 1;; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
            if (digits >= 17 || static_cast<Number>(std::strtod(buffer, nullptr)) == value) return buffer;
        }
    }
}

}  // namespace sky
