/*
 * Holds the table of script steps and the code that checks and runs them. checkStep() looks a
 * line's first word up in stepKinds(), counts its words and calls the entry's own check;
 * Player::runAll() finds the entry again and calls its run. The run functions read numbers, keys,
 * types and members without testing them again, so a step has to pass checkStep() before it is
 * run. What depends on the running scene, such as objects, components, settings and named values,
 * is looked up at run time, and a miss fails the step. Steps share state through the Player:
 * marks, remembered numbers, the ad behaviour and the together and stopped flags.
 */
#include "app/scenario_steps.h"

#include "app/scenario_checks.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs.h"

namespace skyrook::scenario {
namespace {

// Resolves the paths a field value or an operation's argument names, in the running scene.
class ScriptFieldReader : public sky::FieldReader {
public:
    explicit ScriptFieldReader(const Player& player) : player_(player) {}
    // What the first failed lookup expected. `set-field` puts it after "expected" in its error
    // line when the field's read returns false.
    std::string failure;
    void fail(const std::string& expected) override {
        // The first failure wins, so the cause closest to the bad value is not covered by a later
        // message that follows from it.
        if (failure.empty()) failure = expected;
    }
    sky::SceneObject* object(const std::string& path) override;
    // The object path is what stands before the last ':', and the whole text when there is none,
    // as rfind() then gives npos. The type comes from the caller and not from the text after the
    // colon. A missing object is already reported by object(), so only a missing component adds a
    // failure here.
    sky::Component* component(const std::string& path, const sky::ComponentType& type) override {
        sky::SceneObject* o = object(path.substr(0, path.rfind(':')));
        sky::Component* c = o ? componentOn(*o, type) : nullptr;
        if (o != nullptr && c == nullptr) fail("a " + type.name + " on " + path);
        return c;
    }
    // Refuses without looking at the value, so a field that holds a call list cannot be set from a
    // script.
    bool binding(const sky::Json&, sky::Binding&) override {
        fail("a value a script can set (not a call list)");
        return false;
    }
    std::string contentDir() const override { return {}; }

private:
    const Player& player_;
};

// One leading '@' is dropped, so `@Canvas/Panel` and `Canvas/Panel` find the same object. The
// failure quotes the path as it was written.
sky::SceneObject* ScriptFieldReader::object(const std::string& path) {
    sky::SceneObject* o = player_.object(path.starts_with("@") ? path.substr(1) : path);
    if (o == nullptr) fail("an object path that exists (" + path + ")");
    return o;
}

// The component that a field or operation step names on its object, or a failure.
sky::Component* memberTarget(Player& p, const Step& s, const Member& m) {
    sky::SceneObject* o = p.object(s.words[1]);
    // The comma runs noObject() for its failure report, drops its result and returns nullptr.
    // Callers therefore only return false on null, because the step has failed already.
    if (o == nullptr) return p.noObject(s, s.words[1]), nullptr;
    sky::Component* c = componentOn(*o, *m.type);
    if (c == nullptr) p.fail(s, "no " + m.type->name + " on " + s.words[1]);
    return c;
}

// The end of an until line's condition: before "within S" and "as MARK".
struct UntilWords {
    // Index one past the condition's last word. The condition starts at word 1, after `until`.
    size_t end;
    // Seconds of the engine's unscaled time.
    double limit = 30;
    std::string mark;
};

// Takes the optional parts off the back, `as` first and `within` second, so a line has to give
// them in the order `within S as MARK`. For `until value x == 3 within 5 as done` there are 9
// words: `as done` brings end to 7, `within 5` brings it to 5, and words 1 to 4 are the condition.
// Written the other way round, `as done` would stay in the condition.
UntilWords untilWords(const Words& w) {
    UntilWords u{w.size(), 30, {}};
    // Four words are the least that hold `until`, one word of condition and the pair to take off,
    // so the condition is never emptied here.
    if (u.end >= 4 && w[u.end - 2] == "as") u.mark = w[u.end - 1], u.end -= 2;
    // A limit that is no number becomes 0 here without an error. checkStep() reads the same word
    // itself and reports it.
    if (u.end >= 4 && w[u.end - 2] == "within") u.limit = numberWord(w[u.end - 1]).value_or(0), u.end -= 2;
    return u;
}

// Serves five commands that all need a target object. One branch sets `ok`, and the failure report
// and the frames at the end are common to all.
bool pointerStep(Player& p, const Step& step) {
    const Words& w = step.words;
    const std::string& command = w[0];
    sky::SceneObject* target = p.object(w[1]);
    if (target == nullptr) return p.noObject(step, w[1]);
    auto& ui = p.ui();
    bool ok = false;
    long long frames = 1;
    if (command == "press") ok = ui.press(*target);
    if (command == "release") ok = ui.release(*target);
    if (command == "click") ok = ui.click(*target);
    if (command == "drag" || command == "hold-drag") {
        // STEPS is the fifth word and may be left out. When given, the table's check has made sure
        // it is a whole number of at least 1.
        const int steps = w.size() > 4 ? static_cast<int>(*numberWord(w[4])) : 10;
        const sky::Vec2 delta{static_cast<float>(*numberWord(w[2])), static_cast<float>(*numberWord(w[3]))};
        ok = command == "drag" ? ui.drag(*target, delta, steps) : ui.holdDrag(*target, delta, steps);
        // A drag runs two frames more than its moves and a hold-drag one more, as it leaves the
        // pointer down. With the default of 10 steps that is 12 and 11 frames.
        frames = steps + (command == "drag" ? 2 : 1);
    }
    if (!ok) return p.fail(step, "cannot " + command + " " + w[1] + ": " + ui.lastError());
    p.frames(frames);
    return true;
}

bool canvasPointStep(Player& p, const Step& step) {
    // X and Y are dereferenced directly, which relies on numbersIn() having accepted both words.
    const sky::Vec2 at{static_cast<float>(*numberWord(step.words[1])), static_cast<float>(*numberWord(step.words[2]))};
    auto& ui = p.ui();
    if (!(step.words[0] == "press-at" ? ui.pressAt(at) : ui.releaseAt(at)))
        return p.fail(step, "cannot " + step.words[0] + " " + joined(step.words, 1, 3) + ": " + ui.lastError());
    p.frames(1);
    return true;
}

bool keyStep(Player& p, const Step& step) {
    const std::string& command = step.words[0];
    auto& input = sky::Input::get();
    // The two negative tests cover three commands: `hold` only presses, `let-go` only releases,
    // and `tap` does both before the one frame runs.
    if (command != "let-go") input.pressKey(step.words[1]);
    if (command != "hold") input.releaseKey(step.words[1]);
    p.frames(1);
    return true;
}

// A key of the window's key map: `key` goes down before one frame and up before the next, as a
// quick tap on a keyboard reaches the window; `key-down` and `key-up` one frame each.
bool keyMapStep(Player& p, const Step& step) {
    // A run without a key map fails the step here and gives the reason from the options.
    // Everything below uses p.keys without testing it again.
    if (!p.keys) return p.fail(step, "cannot " + step.words[0] + " " + step.words[1] + ": " + p.options.keyMapMissing);
    const std::string& command = step.words[0];
    // The held keys are compared by canonical name, so two spellings of one key count as the same
    // key. knownKey() has already refused names that have no canonical form.
    const std::string key = sky::Input::canonicalKey(step.words[1]);
    if (command != "key-up") {
        // Pressing a held key is an error and not a repeat. A script that used `key-down` has to
        // use `key-up` before it can press that key again.
        if (p.keys->keysDown().contains(key)) return p.fail(step, "cannot press " + key + ": it is held already (key-up first)");
        p.keys->keyDown(key, p.engine);
        p.frames(1);
    }
    // `key` comes through both blocks, with the frames() call of the first one between down and
    // up. The held set is read again, so a key that was dropped in between fails here.
    if (command != "key-down") {
        if (!p.keys->keysDown().contains(key)) return p.fail(step, "cannot let go of " + key + ": it is not held");
        p.keys->keyUp(key, p.engine);
        p.frames(1);
    }
    return true;
}

// What `remember` and `print` read from word 2 on: a value as `value` names it, or a described
// field (PATH Component.field). Its text; `asNumber` when it is a number. False with the step
// failed when there is no such value.
bool readNow(Player& p, const Step& s, std::string& text, std::optional<double>& asNumber) {
    const Words& w = s.words;
    // Three words are the NAME VALUE form. Otherwise word 2 is an object path and word 3 a
    // Component.field.
    if (w.size() == 3) {
        asNumber = namedValue(p, w[2]);
        if (!asNumber) return p.fail(s, "no value named " + w[2]);
        text = shortNumber(*asNumber);
        return true;
    }
    const Member m = memberOf(w[3]);
    sky::SceneObject* o = p.object(w[2]);
    if (o == nullptr) return p.noObject(s, w[2]);
    sky::Component* c = componentOn(*o, *m.type);
    if (c == nullptr) return p.fail(s, "no " + m.type->name + " on " + w[2]);
    sky::Json value;
    // The field's writer is called untested, because checkReadWords() turns away fields that have
    // none.
    m.type->field(m.name)->write(*c, value);
    text = value.dump();
    if (value.is_number()) asNumber = value.get<double>();
    // A boolean counts as 1 or 0, so `remember` can keep it. A text or a list leaves `asNumber`
    // empty, which `print` accepts and `remember` reports as a failure.
    if (value.is_boolean()) asNumber = value.get<bool>() ? 1 : 0;
    return true;
}

// `remember` and `print` take NAME VALUE or NAME PATH Component.field (a field scripts can read).
std::string checkReadWords(const Words& w) {
    // A named value is not checked before the run. readNow() looks it up and fails the step when
    // it is unknown.
    if (w.size() == 3) return {};
    // The last argument picks fields (false) or operations (true). The next line dereferences the
    // field, so it has to come after this check.
    if (std::string e = checkMember(w[0], w[3], false); !e.empty()) return e;
    const sky::FieldInfo& f = *memberOf(w[3]).type->field(memberOf(w[3]).name);
    return f.write ? "" : w[3] + " holds " + f.expected + ", which scripts cannot read";
}

bool untilStep(Player& p, const Step& step) {
    const Words& w = step.words;
    const UntilWords u = untilWords(w);
    std::string found;
    const double startedAt = p.engine.unscaledTime();
    // The condition is tested before any frame runs, so one that holds already costs no frame. The
    // time limit is looked at only after a failed test, so a condition that comes true on the very
    // frame that reaches the limit still passes.
    while (!test(p, w, 1, u.end, found)) {
        // Without this, a closed window would leave the loop waiting until the time limit.
        if (p.stopped) return p.windowClosed(step);
        if (p.engine.unscaledTime() - startedAt >= u.limit)
            return p.fail(step, "waited " + shortNumber(u.limit) + " s for " + joined(w, 1, u.end) + ", found " + found);
        p.frame();
    }
    // The mark is set only when the condition held. After a timeout or a closed window it stays as
    // it was.
    if (!u.mark.empty()) p.marks[u.mark] = p.now();
    return true;
}

}  // namespace

// The table is built on the first call and then kept. Entries are filled by position: names,
// usage, description, least and most words after the step's name, check, run, then the input and
// block flags. A trailing `true` therefore means input, and `false, true` means block. A null
// check leaves only the word count to be tested, apart from the conditions that checkStep()
// handles itself.
const std::vector<StepKind>& stepKinds() {
    static const std::vector<StepKind> table = {
        {{"frames"}, "`frames N`", "runs N frames of the frame time (1/60 s unless `--frame-time`)", 1, 1,
         [](const Words& w) { return numberIn("frames", w[1], 0, maxFrames, true); },
         [](Player& p, const Step& s) {
             p.frames(static_cast<long long>(*numberWord(s.words[1])));
             return true;
         }},
        {{"wait"}, "`wait S`", "runs frames for S seconds", 1, 1,
         [](const Words& w) { return numberIn("wait", w[1], 0, maxSeconds); },
         [](Player& p, const Step& s) {
             // Rounds up to whole frames. Taking off 1e-6 first keeps a quotient that lands a hair
             // above a whole number from costing an extra frame. At 1/60 s a frame, `wait 0.1`
             // runs 6 frames and `wait 0.11` (6.6) runs 7.
             p.frames(static_cast<long long>(std::ceil(*numberWord(s.words[1]) / p.options.frameTime - 1e-6)));
             return true;
         }},
        {{"press", "release", "click"}, "`press PATH`, `release PATH`, `click PATH`",
         "a pointer down, up, or both on the UI object's centre, through the real pointer routing (an overlay in front "
         "takes the press); one frame",
         1, 1, nullptr, pointerStep, true},
        {{"press-at", "release-at"}, "`press-at X Y`, `release-at X Y`",
         "a pointer down, or the last pointer pressed up, at a point of the 1280 x 720 canvas (from the bottom left); one "
         "frame",
         2, 2, [](const Words& w) { return numbersIn(w[0], w, 1, 3, -maxCanvas, maxCanvas); }, canvasPointStep, true},
        {{"drag"}, "`drag PATH DX DY [STEPS]`", "press, move by (DX, DY) canvas units in STEPS frames (10 by default), release",
         3, 4,
         [](const Words& w) {
             // The end index is exclusive, so this covers DX and DY only. STEPS has its own range
             // and must be whole.
             if (std::string e = numbersIn("drag", w, 2, 4, -maxCanvas, maxCanvas); !e.empty()) return e;
             return w.size() > 4 ? numberIn("drag", w[4], 1, maxDragSteps, true) : "";
         },
         pointerStep},
        {{"hold-drag"}, "`hold-drag PATH DX DY [STEPS]`",
         "as `drag`, but the pointer stays down at the end (`release PATH` or `release-at X Y` lifts it)", 3, 4,
         [](const Words& w) {
             if (std::string e = numbersIn("hold-drag", w, 2, 4, -maxCanvas, maxCanvas); !e.empty()) return e;
             return w.size() > 4 ? numberIn("hold-drag", w[4], 1, maxDragSteps, true) : "";
         },
         pointerStep},
        {{"hold", "let-go", "tap"}, "`hold KEY`, `let-go KEY`, `tap KEY`",
         "key down, up, or both in one frame, in the engine's input only (`Escape` is the back key)", 1, 1,
         [](const Words& w) { return knownKey(w[1]); }, keyStep, true},
        {{"key", "key-down", "key-up"}, "`key NAME`, `key-down NAME`, `key-up NAME`",
         "a key of the window's key map (content/config/keymap.json), exactly as the window plays it: it works the "
         "control its table names (Return, P, R, F, Space, ...) and W A S D or the arrows walk with the on-screen stick; "
         "`key` goes down for one frame and up the next, `key-down` and `key-up` one frame each (hold a key across "
         "other steps)",
         1, 1, [](const Words& w) { return knownKey(w[1]); }, keyMapStep, true},
        {{"axis"}, "`axis NAME VALUE`", "sets a virtual axis (\"Horizontal\", \"Vertical\") to VALUE, -1 to 1", 2, 2,
         [](const Words& w) { return numberIn("axis", w[2], -1, 1); },
         [](Player&, const Step& s) {
             // An axis that nothing has registered yet is made here, so the step does not depend
             // on the scene having one.
             if (!sky::VirtualAxes::exists(s.words[1])) sky::VirtualAxes::registerAxis(s.words[1]);
             sky::VirtualAxes::set(s.words[1], static_cast<float>(*numberWord(s.words[2])));
             return true;
         }},
        {{"place", "rotate", "push"}, "`place PATH X Y Z`, `rotate PATH X Y Z`, `push PATH VX VY VZ`",
         "a tester's hand: moves an object to a world position, turns it to world Euler angles (degrees), or gives its "
         "rigid body a velocity change",
         4, 4, [](const Words& w) { return numbersIn(w[0], w, 2, 5, -maxWorld, maxWorld); },
         [](Player& p, const Step& s) {
             sky::SceneObject* target = p.object(s.words[1]);
             if (target == nullptr) return p.noObject(s, s.words[1]);
             const sky::Vec3 v{static_cast<float>(*numberWord(s.words[2])), static_cast<float>(*numberWord(s.words[3])),
                               static_cast<float>(*numberWord(s.words[4]))};
             if (s.words[0] == "place") {
                 target->setPosition(v);
             } else if (s.words[0] == "rotate") {
                 target->setEulerAngles(v);
             } else {
                 // Only `push` needs a rigid body. `place` and `rotate` work on any object that is
                 // found.
                 auto* body = target->get<sky::RigidBody>();
                 if (body == nullptr) return p.fail(s, "no rigid body on " + s.words[1]);
                 body->addForce(v, sky::ForceMode::VelocityChange);
             }
             return true;
         }},
        {{"set"}, "`set NAME N`", "sets a game setting to a whole number (`set levelNo 3`, 1 to 10)", 2, 2,
         [](const Words& w) { return numberIn("set", w[2], int32Least, int32Most, true); },
         [](Player& p, const Step& s) {
             const auto it = settings().find(s.words[1]);
             if (it == settings().end()) return p.fail(s, "no setting named " + s.words[1]);
             // Uses the limits of the setting that was found. With limits of 1 to 10, `set levelNo
             // 11` passes the first check and fails here with "set levelNo needs a whole number
             // from 1 to 10, found 11".
             if (std::string e = numberIn("set " + s.words[1], s.words[2], it->second.least, it->second.most, true);
                 !e.empty())
                 return p.fail(s, e);
             it->second.write(static_cast<int>(*numberWord(s.words[2])));
             return true;
         }},
        {{"set-pref", "clear-pref"}, "`set-pref KEY N`, `clear-pref KEY`",
         "saves a whole number under KEY, or deletes the key, as the game's own saves do", 1, 2,
         [](const Words& w) {
             // The entry allows 1 to 2 words for both names, so the exact count is tested here:
             // one for `clear-pref`, two for `set-pref`. The step's own name is not counted, hence
             // the - 1.
             if (w[0] == "clear-pref") return w.size() == 2 ? "" : aritySays(w[0], 1, 1, static_cast<int>(w.size()) - 1);
             if (w.size() != 3) return aritySays(w[0], 2, 2, static_cast<int>(w.size()) - 1);
             return numberIn("set-pref", w[2], int32Least, int32Most, true);
         },
         [](Player&, const Step& s) {
             if (s.words[0] == "set-pref")
                 sky::Prefs::setInt(s.words[1], static_cast<int>(*numberWord(s.words[2])));
             else
                 sky::Prefs::deleteKey(s.words[1]);
             return true;
         }},
        {{"ad-behaviour"}, "`ad-behaviour NAME`",
         "the offline ad SDK from now on: `fill` (every ad fills and plays), `no-fill`, `load-failure`, `play-failure` "
         "(rewarded videos fail to play), `closed-early` (rewarded videos close before they are shown)",
         1, 1,
         [](const Words& w) {
             if (adBehaviours().count(w[1])) return std::string();
             std::string names;
             for (const auto& [n, f] : adBehaviours()) names += (names.empty() ? "" : " ") + n;
             return "unknown ad behaviour " + w[1] + " (one of " + names + ")";
         },
         [](Player& p, const Step& s) {
             // applyAdBehaviour() takes no argument, so the name has to be stored in the player
             // before the call.
             p.adBehaviour = s.words[1];
             p.applyAdBehaviour();
             return true;
         }},
        {{"set-field"}, "`set-field PATH Component.field VALUE`",
         "sets a described field of the object's component as a scene file would (`5`, `true`, `Idle`, `[0, 1, 0]`, "
         "`@Canvas/Panel`)",
         3, 3, [](const Words& w) { return checkMember("set-field", w[2], false); },
         [](Player& p, const Step& s) {
             const Member m = memberOf(s.words[2]);
             sky::Component* c = memberTarget(p, s, m);
             if (c == nullptr) return false;
             ScriptFieldReader reader(p);
             // The reader resolves object and component paths in the running scene while the field
             // reads the value. A bad path therefore shows up only now, and its text is in
             // reader.failure.
             if (!m.type->field(m.name)->read(*c, jsonOf(s.words[3]), reader))
                 return p.fail(s, "cannot set " + s.words[2] + " to " + s.words[3] + ": expected " + reader.failure);
             return true;
         }},
        {{"call"}, "`call PATH Component.operation [ARG]`",
         "runs a bound operation of the object's component as a button would, with ARG when it takes one (a number, a "
         "text or an object path)",
         2, 3,
         [](const Words& w) {
             if (std::string e = checkMember("call", w[2], true); !e.empty()) return e;
             const sky::OperationInfo& op = *memberOf(w[2]).type->operation(memberOf(w[2]).name);
             const bool given = w.size() > 3;
             // True in both wrong cases: an argument for an operation that takes none, and no
             // argument for one that needs it.
             if ((op.arg == sky::ArgKind::None) == given)
                 return w[2] + (given ? " takes no argument" : std::string(" needs ") + sky::argKindName(op.arg));
             if (op.arg == sky::ArgKind::Int) return numberIn("call " + w[2], w[3], int32Least, int32Most, true);
             // These bounds lie just inside the range of a float, to which the run casts the
             // number. Text and object arguments pass unchecked, and an object path is looked up
             // in the run.
             if (op.arg == sky::ArgKind::Float) return numberIn("call " + w[2], w[3], -3.4e38, 3.4e38);
             return std::string();
         },
         [](Player& p, const Step& s) {
             const Member m = memberOf(s.words[2]);
             sky::Component* c = memberTarget(p, s, m);
             if (c == nullptr) return false;
             // The binding is put together by hand from target, operation and argument, and then
             // invoked. The argument's type has to match the operation's kind, which the switch
             // sees to.
             sky::Binding call;
             call.target = sky::Ref<sky::Component>(*c);
             call.operation = m.type->operation(m.name);
             // Empty when no argument was given. The check lets that through only for operations
             // that take none, and their case does not read it.
             const std::string arg = s.words.size() > 3 ? s.words[3] : "";
             switch (call.operation->arg) {
                 case sky::ArgKind::None: break;
                 case sky::ArgKind::Int: call.arg = static_cast<int>(*numberWord(arg)); break;
                 case sky::ArgKind::Float: call.arg = static_cast<float>(*numberWord(arg)); break;
                 case sky::ArgKind::Text: call.arg = arg; break;
                 case sky::ArgKind::Object: {
                     sky::SceneObject* o = p.object(arg.starts_with("@") ? arg.substr(1) : arg);
                     if (o == nullptr) return p.noObject(s, arg);
                     call.arg = sky::Ref<sky::SceneObject>(*o);
                     break;
                 }
             }
             if (!call.invoke()) return p.fail(s, "call " + call.describe() + " failed (the log says why)");
             return true;
         }},
        {{"enable", "disable"}, "`enable PATH Component`, `disable PATH Component`",
         "enables or disables the object's component of that type, as the game's own code would", 2, 2,
         [](const Words& w) { return knownType(w[2]); },
         [](Player& p, const Step& s) {
             sky::SceneObject* o = p.object(s.words[1]);
             if (o == nullptr) return p.noObject(s, s.words[1]);
             // The registry's result is dereferenced directly, which relies on knownType() having
             // accepted the name.
             sky::Component* c = componentOn(*o, *sky::ComponentRegistry::global().find(s.words[2]));
             if (c == nullptr) return p.fail(s, "no " + s.words[2] + " on " + s.words[1]);
             c->setEnabled(s.words[0] == "enable");
             return true;
         }},
        {{"set-tag"}, "`set-tag PATH TAG`", "gives the object the tag TAG", 2, 2, nullptr,
         [](Player& p, const Step& s) {
             sky::SceneObject* o = p.object(s.words[1]);
             if (o == nullptr) return p.noObject(s, s.words[1]);
             o->setTag(s.words[2]);
             return true;
         }},
        {{"remember"}, "`remember NAME VALUE`, `remember NAME PATH Component.field`",
         "keeps a number as it is now, a value as `value` reads it or a number, true/false or whole-number field; "
         "`value NAME` reads it back later (`expect value NAME ...`)",
         2, 3, checkReadWords,
         [](Player& p, const Step& s) {
             std::string text;
             std::optional<double> now;
             if (!readNow(p, s, text, now)) return false;
             // Only the field form can get here, as a named value without a number has already
             // failed in readNow(). The quoted words are the path and the field.
             if (!now) return p.fail(s, "cannot remember " + joined(s.words, 2, 4) + ": it holds " + text + ", not a number");
             // Remembering under a name that is in use replaces its number.
             p.remembered[s.words[1]] = *now;
             return true;
         }},
        {{"print"}, "`print LABEL VALUE`, `print LABEL PATH Component.field`",
         "writes a log line `FILE:LINE: LABEL = ...` with the value or the field as it is now (any field scripts can read)",
         2, 3, checkReadWords,
         [](Player& p, const Step& s) {
             std::string text;
             std::optional<double> now;
             if (!readNow(p, s, text, now)) return false;
             sky::Log::info(p.where(s) + ": " + s.words[1] + " = " + text);
             return true;
         }},
        {{"open"}, "`open SCENE`", "switches to a listed scene", 1, 1, nullptr,
         [](Player& p, const Step& s) {
             sky::Scenes::get().load(s.words[1]);
             // One frame runs before the scene's name is compared, so a scene that is not current
             // after that frame fails the step.
             p.frame();
             if (sky::Scenes::get().currentName() != s.words[1]) return p.fail(s, "scene " + s.words[1] + " did not open");
             return true;
         }},
        {{"screenshot"}, "`screenshot FILE`",
         "in the window (`--window`): writes the picture of the last frame to the PNG file FILE (a relative FILE is "
         "relative to the working folder; an existing file is replaced); the step fails when it cannot be written. "
         "Headless there is no picture: it logs a warning and the script goes on",
         1, 1, [](const Words& w) { return w[1].empty() ? std::string("screenshot needs a file name") : ""; },
         [](Player& p, const Step& s) {
             // No screenshot function means a headless run. The step then succeeds with a warning,
             // so the same script works with and without a window.
             if (!p.options.screenshot) {
                 sky::Log::warning(p.where(s) + ": screenshot " + s.words[1] +
                                   ": no picture in a headless run (--window shows one); nothing written");
                 return true;
             }
             if (const std::string why = p.options.screenshot(s.words[1]); !why.empty())
                 return p.fail(s, "cannot write " + s.words[1] + ": " + why);
             return true;
         }},
        {{"mark"}, "`mark NAME`",
         "remembers this moment: `since NAME` after a `log`, `no-log`, `count`, `order`, `sound`, `url` or `ad` check "
         "looks only at what came later, and `elapsed since NAME` measures from it",
         1, 1, nullptr,
         [](Player& p, const Step& s) {
             // Marking a name again moves the mark, so a mark inside a `repeat` body points at its
             // latest pass.
             p.marks[s.words[1]] = p.now();
             return true;
         }},
        {{"repeat"}, "`repeat N` ... `end`", "runs the lines up to the matching `end` N times", 1, 1,
         [](const Words& w) { return numberIn("repeat", w[1], 0, maxFrames, true); },
         [](Player& p, const Step& s) {
             // N of 0 runs nothing and succeeds. The first failing pass ends the loop and fails
             // the whole block. Blocks can nest, because runAll() comes back to this table for
             // each step of the body.
             for (long long i = 0, n = static_cast<long long>(*numberWord(s.words[1])); i < n; ++i)
                 if (!p.runAll(s.body)) return false;
             return true;
         },
         false, true},
        {{"together"}, "`together` ... `end`",
         "the input steps up to `end` (press, release, click, press-at, release-at, hold, let-go, tap, key, key-down, "
         "key-up) act in one frame", 0,
         0, nullptr,
         [](Player& p, const Step& s) {
             // The flag is on only while the body runs and is cleared on failure too, so it cannot
             // leak into later steps. It has to be off before the block's own frame, which runs
             // only when the body succeeded.
             p.together = true;
             const bool ok = p.runAll(s.body);
             p.together = false;
             if (ok) p.frame();
             return ok;
         },
         false, true},
        {{"until"}, "`until CONDITION [within S] [as MARK]`",
         "runs frames until the condition holds; fails after S seconds (30 by default); `as MARK` marks the moment it held",
         1, 99, nullptr, untilStep},
        {{"expect"}, "`expect CONDITION`", "fails unless the condition holds now", 1, 99, nullptr,
         [](Player& p, const Step& s) {
             std::string found;
             // Tests once and runs no frame, so a condition that needs time belongs in `until`.
             if (test(p, s.words, 1, s.words.size(), found)) return true;
             return p.fail(s, "expected " + joined(s.words, 1, s.words.size()) + ", found " + found);
         }},
    };
    return table;
}

// Runs the steps in order up to the first failure; `repeat` and `together` call it again for their
// bodies. The lookup is dereferenced untested, so a step name that is not in the table must have
// been refused by checkStep().
bool Player::runAll(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (!findKind(stepKinds(), step.words[0])->run(*this, step)) return false;
        // Looked at after each step, so a window closed during a step that itself succeeded still
        // ends the run there.
        if (stopped) return windowClosed(step);
    }
    return true;
}

// Checks from the general to the particular: the name, the word count, the entry's own check, then
// the condition. Each stage may index the words that the one before has proved to be there. `w`
// must hold at least one word.
std::string checkStep(const Words& w, std::set<std::string>& marks) {
    const StepKind* kind = findKind(stepKinds(), w[0]);
    // `end` is added by hand because it closes a block and has no entry in the table.
    if (kind == nullptr) return "unknown step '" + w[0] + "' (the steps: " + namesOf(stepKinds()) + " end)";
    const int count = static_cast<int>(w.size()) - 1;
    if (count < kind->least || count > kind->most) return aritySays(w[0], kind->least, kind->most, count);
    if (kind->check)
        if (std::string e = kind->check(w); !e.empty()) return e;
    // Conditions are checked here and not in the table, because an entry's check gets only the
    // words and not the marks made so far.
    if (w[0] == "expect") return checkCondition(w, 1, w.size(), marks);
    if (w[0] == "until") {
        const UntilWords u = untilWords(w);
        // After untilWords(), u.end is the index of the first word taken off, which is `within` or
        // `as`. The number follows `within` directly and must be at least 0.001.
        if (u.end < w.size() && w[u.end] == "within")
            if (std::string e = numberIn("within", w[u.end + 1], 1e-3, maxSeconds); !e.empty()) return e;
        if (u.end == 1) return "until needs a condition";
        // The condition is checked before the line's own mark is added, so it can refer only to
        // marks from earlier lines.
        if (std::string e = checkCondition(w, 1, u.end, marks); !e.empty()) return e;
        if (!u.mark.empty()) marks.insert(u.mark);
    }
    if (w[0] == "mark") marks.insert(w[1]);
    return {};
}

}  // namespace skyrook::scenario
