#pragma once
// The game's line files, scenario scripts and input records: read whole from a regular file of a
// bounded size, taken a line at a time with its number, a fault named "FILE:LINE: what", and the
// numbers in their words read one way.
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>

namespace skyrook {

/// Reads the regular file at `path` (at most `maxBytes`) into `text`; on failure `error` says
/// "PATH: the KIND WHY" ("scripts/a.scn: the script is a folder").
bool readLineFile(const std::string& path, std::size_t maxBytes, const char* kind, std::string& text, std::string& error);

/// A file's text a line at a time, numbered from 1; a byte-order mark at its start, as some
/// editors write, is not part of the first line.
class LineReader {
public:
    LineReader(std::string fileName, const std::string& text);
    /// The next line into `line`; false after the last.
    bool next(std::string& line);
    /// The number of the line last read.
    int number() const { return number_; }
    /// "FILE:LINE: what", of line `at` (the line last read when 0).
    std::string fault(const std::string& what, int at = 0) const;

private:
    std::string fileName_;
    std::istringstream lines_;
    int number_ = 0;
};

/// The whole of `word` as a finite number; nothing for anything else.
std::optional<double> numberWord(const std::string& word);

}  // namespace skyrook
