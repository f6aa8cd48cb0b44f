#pragma once
// The conditions of `until` and `expect`: one table, each entry with its words, what it holds
// when (docs/scenarios.md shows the table), the check of its words and its test.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/scenario_run.h"

namespace skyrook::scenario {

// A condition's words after its name, and the mark named by a trailing `since NAME`.
struct Condition {
    const std::string& name;
    Words args;
    const Mark* since = nullptr;
};

struct CheckKind {
    std::vector<std::string> names;
    std::string usage;  // Markdown, as docs/scenarios.md shows it
    std::string holds;
    int least = 0, most = 0;
    bool since = false;  // takes a trailing `since MARK`
    std::function<std::string(const std::string& name, const Words& args)> check;
    std::function<bool(Player&, const Condition&, std::string& found)> test;
};

const std::vector<CheckKind>& checkKinds();
/// A condition's words from `at` up to `end`; `known` are the marks made by earlier lines.
std::string checkCondition(const Words& w, size_t at, size_t end, const std::set<std::string>& known);
/// Whether the condition of the words from `at` up to `end` holds now; `found` says what was seen.
bool test(Player& p, const Words& w, size_t at, size_t end, std::string& found);

}  // namespace skyrook::scenario
