/*
 * Splits a script line into words and checks and formats the numbers, keys and operators in them.
 * The check functions return an empty string for good input and otherwise the error text, so
 * callers can pass the result straight on. They build their messages from the same helpers and
 * keep no state between calls.
 */
#include "app/scenario_words.h"

#include <cmath>
#include <sstream>

#include "engine/input/input.h"

namespace skyrook::scenario {
namespace {

const std::set<std::string>& comparisons() {
    static const std::set<std::string> ops = {"==", "!=", "<", "<=", ">", ">="};
    return ops;
}

// A limit as the error lines give it: whole numbers in full.
std::string limitText(double v) {
    std::ostringstream s;
    // The default of 6 digits would show 2147483647 as 2.14748e+09.
    s.precision(15);
    s << v;
    return s.str();
}

}  // namespace

// Words of a line: blanks separate them, double quotes keep blanks, \" and \\ escape. A list in
// square brackets is one word with its blanks (`[1, 2, 3]`, `["a b", "c"]`).
bool splitWords(const std::string& line, Words& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A '#' starts a comment only where a word would begin, so `a#b` stays one word.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    // The character after a backslash is taken as it is, so `\n` gives the letter
                    // n and not a line break.
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "a text in double quotes is not closed";
                return false;
            }
        } else {
            // Only a word that begins with '[' is a list: `x[1, 2]` splits at the blank.
            const bool list = line[i] == '[';
            int depth = 0;  // open brackets of a list
            bool quoted = false;
            // Blanks end the word only at depth 0.
            while (i < line.size() && (depth > 0 || !std::isspace(static_cast<unsigned char>(line[i])))) {
                const char c = line[i++];
                word += c;
                if (!list) continue;
                if (quoted && c == '\\' && i < line.size()) {
                    // The backslash is kept here, unlike in a quoted word, so the list's text
                    // stays as written.
                    word += line[i++];
                } else if (c == '"') {
                    quoted = !quoted;
                } else if (!quoted && c == '[') {
                    ++depth;
                } else if (!quoted && c == ']' && depth > 0) {
                    --depth;
                }
            }
            if (depth > 0) {
                error = "a list in square brackets is not closed";
                return false;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::string shortNumber(double v) {
    // Default precision, 6 significant digits: 1234567 gives 1.23457e+06.
    std::ostringstream s;
    s << v;
    return s.str();
}


// "" when `word` is a number from `least` to `most` (a whole one when `whole`), else the error of
// `what` ("frames needs a whole number from 0 to 1000000000, found 1e10").
std::string numberIn(const std::string& what, const std::string& word, double least, double most, bool whole) {
    const auto v = numberWord(word);
    // A word that is no number fails here too, with the same message as one out of range.
    if (v && *v >= least && *v <= most && (!whole || std::floor(*v) == *v)) return {};
    return what + " needs " + (whole ? "a whole number" : "a number") + " from " + limitText(least) + " to " +
           limitText(most) + ", found " + word;
}


std::string numbersIn(const std::string& what, const Words& w, size_t from, size_t to, double least, double most) {
    // Words that are not there are skipped, so the caller has to check the count.
    for (size_t i = from; i < to && i < w.size(); ++i)
        if (std::string e = numberIn(what, w[i], least, most); !e.empty()) return e;
    return {};
}

std::string knownKey(const std::string& key) {
    return sky::Input::canonicalKey(key).empty() ? "unknown key " + key + " (a letter, a digit, Space, Escape, Return, Up, F1, ...)"
                                                 : "";
}

std::string joined(const Words& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        // An empty word is quoted as well, or it would vanish from the message.
        out += words[i].find(' ') != std::string::npos || words[i].empty() ? "\"" + words[i] + "\"" : words[i];
    }
    return out;
}

std::string aritySays(const std::string& name, int least, int most, int count) {
    return "'" + name + "' takes " + std::to_string(least) + (least == most ? "" : " to " + std::to_string(most)) +
           " words, found " + std::to_string(count);
}


std::string comparison(const std::string& what, const std::string& op) {
    return comparisons().count(op) ? "" : what + " needs one of == != < <= > >=, found " + op;
}

bool compare(double actual, const std::string& op, double want) {
    // The tolerance grows with the wanted value: 0.001 for 1000, but never below 0.000001. The
    // strict < and > do not use it.
    const double eps = 1e-6 * std::max(1.0, std::abs(want));
    if (op == "==") return std::abs(actual - want) <= eps;
    if (op == "!=") return std::abs(actual - want) > eps;
    if (op == "<") return actual < want;
    if (op == "<=") return actual <= want + eps;
    if (op == ">") return actual > want;
    // Any operator not matched above is taken as >=, so comparison() should have accepted it
    // first.
    return actual >= want - eps;
}

}  // namespace skyrook::scenario
