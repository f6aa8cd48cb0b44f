/*
 * Reads a text file whole, hands out its lines while counting them for fault messages, and turns
 * words into numbers.
 */
#include "app/line_file.h"

#include <cmath>

#include "engine/core/file_text.h"

namespace skyrook {

bool readLineFile(const std::string& path, std::size_t maxBytes, const char* kind, std::string& text, std::string& error) {
    std::string why;
    if (sky::readWholeFile(path, maxBytes, text, why)) return true;
    error = path + ": the " + kind + " " + why;
    return false;
}

// On a text shorter than three bytes compare() just finds a difference, so an empty file is fine.
LineReader::LineReader(std::string fileName, const std::string& text)
    : fileName_(std::move(fileName)), lines_(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text) {}

bool LineReader::next(std::string& line) {
    if (!std::getline(lines_, line)) return false;
    ++number_;
    return true;
}

std::string LineReader::fault(const std::string& what, int at) const {
    return fileName_ + ":" + std::to_string(at > 0 ? at : number_) + ": " + what;
}

std::optional<double> numberWord(const std::string& word) {
    try {
        size_t used = 0;
        const double v = std::stod(word, &used);
        // "12px" fails the length test, "inf" and "nan" the finite one; "abc" and "1e999" make
        // stod() throw.
        if (used == word.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace skyrook
