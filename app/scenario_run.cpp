/*
 * Resolves the words of a script against live engine state: component members through the
 * registry, values through built-in names and tables, and ad behaviours through a table of edits.
 * The check functions return an error text, empty when the word is good, while the lookups give a
 * null pointer or an empty optional for what they can't find. Player::frame applies the chosen ad
 * behaviour after every tick, so those edits must bear repeating.
 */
#include "app/scenario_run.h"

namespace skyrook::scenario {

// The table is built on the first call, so code that runs during static initialisation can already
// add to it.
std::map<std::string, ScenarioValue>& values() {
    static std::map<std::string, ScenarioValue> table;
    return table;
}

std::map<std::string, ScenarioSetting>& settings() {
    static std::map<std::string, ScenarioSetting> table;
    return table;
}

const std::map<std::string, std::function<void(sky::AdBehaviour&)>>& adBehaviours() {
    static const std::map<std::string, std::function<void(sky::AdBehaviour&)>> table = {
        {"fill",
         [](sky::AdBehaviour& b) {
             // Clears what the other entries set; each of those changes only its own setting, so
             // choices made one after another add up until this one.
             for (auto* k : {&b.banner, &b.interstitial, &b.rewarded}) {
                 k->fills = true;
                 k->failLoad.reset();
                 k->failPlay.reset();
                 k->closeBeforeShown = false;
             }
         }},
        {"no-fill",
         [](sky::AdBehaviour& b) {
             for (auto* k : {&b.banner, &b.interstitial, &b.rewarded}) k->fills = false;
         }},
        {"load-failure",
         [](sky::AdBehaviour& b) {
             for (auto* k : {&b.banner, &b.interstitial, &b.rewarded}) k->failLoad = "load failure";
         }},
        {"play-failure", [](sky::AdBehaviour& b) { b.rewarded.failPlay = "play failure"; }},
        {"closed-early", [](sky::AdBehaviour& b) { b.rewarded.closeBeforeShown = true; }},
    };
    return table;
}

void Player::applyAdBehaviour() const {
    if (adBehaviour.empty()) return;
    // `at` throws on a name outside the table, so adBehaviour must be empty or one of its keys.
    if (auto* ads = sky::AdMediationManager::current()) adBehaviours().at(adBehaviour)(ads->behaviour);
}

Member memberOf(const std::string& word) {
    const size_t dot = word.find('.');
    if (dot == std::string::npos) return {};
    // Splits at the first dot: "A.b.c" gives type A and member "b.c".
    return {sky::ComponentRegistry::global().find(word.substr(0, dot)), word.substr(dot + 1)};
}

std::string checkMember(const std::string& what, const std::string& word, bool operation) {
    const Member m = memberOf(word);
    // Without a dot memberOf also returns a null type, so this test must come before the one for
    // an unknown type.
    if (word.find('.') == std::string::npos)
        return what + " needs Component." + (operation ? "operation" : "field") + ", found " + word;
    if (m.type == nullptr) return "no component type named " + word.substr(0, word.find('.'));
    std::string names;
    if (operation) {
        if (m.type->operation(m.name)) return {};
        for (const auto& o : m.type->operations) names += (names.empty() ? "" : " ") + o.name;
        return m.type->name + " has no operation " + m.name + " (its operations: " + names + ")";
    }
    if (m.type->field(m.name)) return {};
    for (const auto& f : m.type->fields) names += (names.empty() ? "" : " ") + f.name;
    return m.type->name + " has no field " + m.name + " (its fields: " + names + ")";
}

std::string knownType(const std::string& name) {
    return sky::ComponentRegistry::global().find(name) ? "" : "no component type named " + name;
}

sky::Component* componentOn(sky::SceneObject& object, const sky::ComponentType& type) {
    for (const auto& c : object.components())
        if (type.isInstance(*c)) return c.get();
    return nullptr;
}

// A script's VALUE as a scene file would give it: JSON when it reads as JSON (numbers, true,
// false, lists), else the word as a text.
sky::Json jsonOf(const std::string& word) {
    try {
        sky::Json j = sky::Json::parse(word);
        // Objects and quoted strings fall through to the raw word, so "12" typed with its quotes
        // keeps them.
        if (!j.is_string() && !j.is_object()) return j;
    } catch (const std::exception&) {
    }
    return word;
}

// Numbers compare with a small tolerance, lists number by number; everything else exactly.
bool jsonEqual(const sky::Json& a, const sky::Json& b) {
    if (a.is_number() && b.is_number()) return compare(a.get<double>(), "==", b.get<double>());
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Matches the schema's wording exactly; rewording it there makes this false.
bool numericField(const sky::FieldInfo& f) { return f.expected == "a number" || f.expected == "a whole number"; }

std::optional<double> namedValue(Player& p, const std::string& name) {
    if (name == "time") return p.engine.time();
    if (name == "timescale") return p.engine.timeScale();
    if (name == "frame") return static_cast<double>(p.engine.frame());
    // Earlier sources win: a remembered number hides a game value of the same name, and neither
    // can replace time, timescale or frame.
    if (auto it = p.remembered.find(name); it != p.remembered.end()) return it->second;
    if (auto it = values().find(name); it != values().end()) return it->second();
    // PATH.x, PATH.y or PATH.z: an object's world position.
    const size_t dot = name.rfind('.');
    // Exactly one character must follow the last dot: in "hero.y" the dot is at 4 and the size is
    // 6, giving path "hero" and axis 1.
    if (dot == std::string::npos || dot + 2 != name.size()) return std::nullopt;
    const size_t axis = std::string_view("xyz").find(name[dot + 1]);
    sky::SceneObject* o = axis == std::string_view::npos ? nullptr : p.object(name.substr(0, dot));
    if (o == nullptr) return std::nullopt;
    return o->position()[static_cast<int>(axis)];
}

}  // namespace skyrook::scenario
