#pragma once
// The steps of a script: one table, each entry with its words, what it does (docs/scenarios.md
// shows the table), the check of its words and its run.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/scenario_run.h"

namespace skyrook::scenario {

struct StepKind {
    std::vector<std::string> names;
    std::string usage;  // Markdown, as docs/scenarios.md shows it
    std::string does;
    int least = 0, most = 0;
    std::function<std::string(const Words&)> check;  // "" when the words are good
    std::function<bool(Player&, const Step&)> run;
    bool input = false;  // may stand in a together block
    bool block = false;  // its body runs up to the next `end`
};

const std::vector<StepKind>& stepKinds();
/// Checks one line's words; `marks` are the marks made by the lines before it (a `mark` or an
/// `until ... as` adds its own).
std::string checkStep(const Words& w, std::set<std::string>& marks);

}  // namespace skyrook::scenario
