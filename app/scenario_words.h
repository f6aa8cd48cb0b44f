#pragma once
// The words of a scenario line and the numbers in them: splitting a line, reading and limiting
// numbers, comparisons, and the texts the error lines quote.
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/line_file.h"

namespace skyrook::scenario {

using Words = std::vector<std::string>;

/// Words of a line: blanks separate them, double quotes keep blanks, \" and \\ escape; a list in
/// square brackets is one word with its blanks. False with `error` for an unclosed text or list.
bool splitWords(const std::string& line, Words& words, std::string& error);
std::string shortNumber(double v);
/// "" when `word` is a number from `least` to `most` (a whole one when `whole`), else the error of
/// `what` ("frames needs a whole number from 0 to 1000000000, found 1e10").
std::string numberIn(const std::string& what, const std::string& word, double least, double most, bool whole = false);
/// numberIn() for the words from `from` up to `to`.
std::string numbersIn(const std::string& what, const Words& w, size_t from, size_t to, double least, double most);
/// "" for a key the input knows, else the error.
std::string knownKey(const std::string& key);
/// The words from `from` up to `to` as a line would write them (blanks quoted).
std::string joined(const Words& words, size_t from, size_t to);
/// "'NAME' takes LEAST to MOST words, found COUNT".
std::string aritySays(const std::string& name, int least, int most, int count);
/// "" when `op` is one of == != < <= > >=, else the error of `what`.
std::string comparison(const std::string& what, const std::string& op);
/// `actual OP want`, == and != with a small tolerance.
bool compare(double actual, const std::string& op, double want);

// Limits of what the words may say: frame counts and seconds that a run can reach, positions and
// velocities inside the world's reach, canvas moves inside a few screens, saved values in 32 bits.
constexpr double maxFrames = 1e9;
constexpr double maxSeconds = 1e6;
constexpr double maxWorld = 1e6;
constexpr double maxCanvas = 1e5;
constexpr double maxDragSteps = 10000;
constexpr double int32Least = std::numeric_limits<int>::min();
constexpr double int32Most = std::numeric_limits<int>::max();

}  // namespace skyrook::scenario
