/*
 * Parses a scenario script into a tree of steps, runs that tree and prints the language's
 * reference tables. load passes the file's text to parse, which checks every line before anything
 * runs, so a malformed line stops the script before its first step. run hands the tree to a Player
 * and keeps the failure text it leaves. Added values and settings are reached through values() and
 * settings() and belong to no single Scenario.
 */
#include "app/scenario.h"

#include "app/line_file.h"
#include "app/scenario_checks.h"
#include "app/scenario_steps.h"

namespace skyrook {

using namespace scenario;

// Adding a name again replaces the earlier entry.
void Scenario::addValue(const std::string& name, ScenarioValue value) { values()[name] = std::move(value); }
void Scenario::addSetting(const std::string& name, ScenarioSetting setting) { settings()[name] = std::move(setting); }

std::vector<std::pair<std::string, double>> Scenario::readValues() {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& [name, read] : values()) out.emplace_back(name, read());
    return out;
}

std::optional<Scenario> Scenario::load(const std::string& path, std::string& error) {
    std::string text;
    if (!readLineFile(path, kMaxScriptBytes, "script", text, error)) return std::nullopt;
    return parse(path, text, error);
}

std::optional<Scenario> Scenario::parse(const std::string& fileName, const std::string& text, std::string& error) {
    Scenario scenario;
    scenario.fileName_ = fileName;
    LineReader lines(fileName, text);
    std::string line;
    auto bad = [&](int at, const std::string& what) {
        error = lines.fault(what, at);
        return std::nullopt;
    };
    // The open blocks, innermost last; each collects the steps up to its `end`.
    std::vector<Step*> open;
    std::set<std::string> marks;
    while (lines.next(line)) {
        const int number = lines.number();
        Step step;
        step.line = number;
        std::string problem;
        if (!splitWords(line, step.words, problem)) return bad(number, problem);
        if (step.words.empty()) continue;
        std::vector<Step>& into = open.empty() ? scenario.steps_ : open.back()->body;
        if (step.words[0] == "end") {
            if (step.words.size() > 1) return bad(number, aritySays("end", 0, 0, static_cast<int>(step.words.size()) - 1));
            if (open.empty()) return bad(number, "end without a repeat or together above it");
            open.pop_back();
            continue;
        }
        if (const std::string p = checkStep(step.words, marks); !p.empty()) return bad(number, p);
        // checkStep has to come first: this lookup counts on the word being in the step table.
        const StepKind* kind = findKind(stepKinds(), step.words[0]);
        if (!open.empty() && open.back()->words[0] == "together" && !kind->input)
            return bad(number, step.words[0] + " cannot stand in a together block (only press, release, click, press-at, "
                               "release-at, hold, let-go, tap, key, key-down, key-up)");
        // open holds the blocks around this one, so with 64 open the 65th is refused.
        if (kind->block && open.size() >= kMaxBlockDepth)
            return bad(number, "blocks nest at most " + std::to_string(kMaxBlockDepth) + " deep");
        // open keeps the address of a block inside this vector. It stays valid because new steps
        // go into the innermost open body, so the vector holding an open block does not grow until
        // `end` has popped that pointer.
        into.push_back(std::move(step));
        if (kind->block) open.push_back(&into.back());
    }
    // Reports the innermost unclosed block at the line that opened it.
    if (!open.empty())
        return bad(open.back()->line, open.back()->words[0] + " has no end: the block is not closed");
    return scenario;
}

bool Scenario::run(sky::Engine& engine, const ScenarioOptions& options) {
    Player player(engine, options, fileName_);
    const bool passed = player.runAll(steps_);
    failure_ = player.failure;
    return passed;
}

std::string Scenario::reference() {
    std::string out = "| step | what it does |\n|---|---|\n";
    for (const StepKind& k : stepKinds()) out += "| " + k.usage + " | " + k.does + " |\n";
    out += "\n| condition | holds when |\n|---|---|\n";
    for (const CheckKind& k : checkKinds()) out += "| " + k.usage + " | " + k.holds + " |\n";
    return out;
}

}  // namespace skyrook
