#pragma once
// Error lines of a scene file check: "<file>: <JSON pointer>: expected ..., found ...".
//
// A file is checked whole before anything of it runs, so one pass may find many faults; the list
// keeps each distinct line once (a fault in a prefab shows once, however many instances it has)
// and reports at most kMaxLines of them.
#include <set>
#include <string>
#include <vector>

#include "engine/core/schema.h"

namespace sky {

class SceneErrors {
public:
    static constexpr int kMaxLines = 20;

    /// Records "<file>: <pointer>: <message>"; an empty pointer (the whole file) is left out.
    void add(const std::string& file, const std::string& pointer, const std::string& message);
    bool empty() const { return lines_.empty(); }
    /// Distinct faults found, also beyond the reported ones.
    int count() const { return static_cast<int>(seen_.size()); }
    /// The first kMaxLines lines in the order found, then one line counting the rest.
    std::vector<std::string> lines() const;

private:
    std::vector<std::string> lines_;
    std::set<std::string> seen_;
};

/// Names and texts echoed in error lines are cut to this many characters.
constexpr size_t kLongestEchoed = 60;
/// `text` cut to kLongestEchoed characters, ending in "..." when cut.
std::string shortened(const std::string& text);
/// `name` quoted as JSON, cut as shortened() does.
std::string shortName(const std::string& name);
/// A JSON value as written, shortened for an error line: `true`, `"Txt"`, `[1, 2]`.
std::string describeJson(const Json& value);
/// "expected <expected>, found <value>".
std::string expectedFound(const std::string& expected, const Json& found);
/// `name` quoted, with " (did you mean "x"?)" when a candidate is a likely typo of it.
std::string quotedWithSuggestion(const std::string& name, const std::vector<std::string>& candidates);
/// Candidates joined by ", " for "one of" lists.
std::string joinNames(const std::vector<std::string>& names);
/// One step of a JSON pointer: "/" and the escaped key (a key longer than kLongestEchoed is cut).
std::string pointerStep(const std::string& key);
std::string pointerStep(size_t index);

}  // namespace sky
