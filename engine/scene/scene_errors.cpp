/*
 * Collects the faults of a file check as finished text lines and words their parts. SceneErrors
 * stores each distinct line once and caps what it reports, while the free functions quote names,
 * describe JSON values, suggest corrections and escape pointer steps. Echoed texts are shortened
 * on the way, so that a huge value in a file cannot flood the log.
 */
#include "engine/scene/scene_errors.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace sky {

void SceneErrors::add(const std::string& file, const std::string& pointer, const std::string& message) {
    std::string line = pointer.empty() ? file + ": " + message : file + ": " + pointer + ": " + message;
    // Every distinct line enters seen_, even past the cap, because count() and the closing line of
    // lines() rely on it.
    if (!seen_.insert(line).second) return;
    if (static_cast<int>(lines_.size()) < kMaxLines) lines_.push_back(std::move(line));
}

std::vector<std::string> SceneErrors::lines() const {
    std::vector<std::string> out = lines_;
    // With 23 distinct faults the result is 20 lines and "... and 3 more errors".
    const int more = count() - static_cast<int>(lines_.size());
    if (more > 0) out.push_back("... and " + std::to_string(more) + " more errors");
    return out;
}

std::string shortened(const std::string& text) {
    if (text.size() <= kLongestEchoed) return text;
    // Three bytes are left for the dots, so the cut starts at byte 57 and moves back while it
    // would split a letter.
    size_t cut = kLongestEchoed - 3;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 letter
    return text.substr(0, cut) + "...";
}

std::string shortName(const std::string& name) {
    // Dumping as JSON escapes quotes and control characters; the replace handler keeps invalid
    // UTF-8 from throwing in the middle of an error report.
    return Json(shortened(name)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string describeJson(const Json& value) {
    constexpr size_t kLongest = kLongestEchoed;
    // A long text is cut before it is written out: a dump of a megabyte only to cut it is waste.
    if (value.is_string() && value.get_ref<const std::string&>().size() > kLongest) return shortName(value.get<std::string>());
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The compact dump has no spaces after commas; add them for reading.
    std::string spaced;
    // Commas and colons inside a string must stay as written, so the loop tracks strings, and
    // escapes too, lest \" be taken for the end of one.
    bool inString = false, escaped = false;
    for (const char ch : text) {
        spaced += ch;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == ',' || ch == ':') {
            spaced += ' ';
        }
    }
    if (spaced.size() > kLongest) spaced = spaced.substr(0, kLongest - 3) + "...";
    return spaced;
}

std::string expectedFound(const std::string& expected, const Json& found) {
    return "expected " + expected + ", found " + describeJson(found);
}

namespace {
std::string lower(std::string s) {
    // The parameter is unsigned because tolower is undefined for negative char values, which UTF-8
    // bytes can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Swapped neighbours count as one edit: "ab" to "ba" costs 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}
}  // namespace

std::string quotedWithSuggestion(const std::string& name, const std::vector<std::string>& candidates) {
    // A name far longer than any candidate is no typo of one; comparing it would only cost time.
    if (name.size() > kLongestEchoed) return shortName(name);
    const std::string wanted = lower(name);
    const std::string* best = nullptr;
    // For a name of 9 letters the start value is 4, so up to 3 edits pass; for 2 letters only 1
    // does. On a tie the earlier candidate stays.
    size_t bestDistance = std::max<size_t>(1, name.size() / 3) + 1;  // a likely typo is closer than this
    for (const auto& c : candidates) {
        const size_t d = editDistance(wanted, lower(c));
        if (d < bestDistance) bestDistance = d, best = &c;
    }
    const std::string quoted = shortName(name);
    return best ? quoted + " (did you mean \"" + *best + "\"?)" : quoted;
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

std::string pointerStep(const std::string& key) {
    std::string out = "/";
    // The key is cut before escaping, so an escape pair is never split; "a/b" becomes "/a~1b".
    for (char ch : shortened(key)) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

std::string pointerStep(size_t index) { return "/" + std::to_string(index); }

}  // namespace sky
