/*
 * Defines the conditions a script can test, as a table whose rows join the words, their reference
 * text, a check of the words and the test itself. checkCondition judges the words alone; test
 * evaluates the same words against a running player and leaves what it saw in `found`. The tests
 * use parsed numbers, marks and types without testing them again, so checkCondition must have
 * accepted the words first. Both functions cut off a trailing `since MARK` in the same way and
 * have to stay in step; the mark then limits log, sound, address and ad tests to what came after
 * it.
 */
#include "app/scenario_checks.h"

#include <cmath>
#include <sstream>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphics.h"

namespace skyrook::scenario {
namespace {

// Log lines written since `c.since` (or since the run began) that contain `fragment`, as indices.
std::vector<size_t> logLinesWith(const Player& p, const Condition& c, const std::string& fragment) {
    std::vector<size_t> at;
    const auto& lines = p.log.lines();
    for (size_t i = c.since ? c.since->logLines : 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) at.push_back(i);
    // The indices are ascending and refer to the whole log, not to the part after the mark, so
    // `order` can compare the results of two searches directly. A line that contains the fragment
    // twice appears once.
    return at;
}

// Requests to play `clip` (any clip for nullptr) since `c.since`.
size_t soundRequests(const Condition& c, const std::string* clip) {
    auto* audio = sky::AudioSystem::find();
    // Without an audio system there are simply no requests: `sound` fails, `no-sound` holds and
    // `count sound` compares 0.
    if (audio == nullptr) return 0;
    const auto& requests = audio->requests();
    size_t n = 0;
    for (size_t i = c.since ? c.since->soundRequests : 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        // Starting a clip and playing it as a one-shot both count, and other kinds of request are
        // passed over. The clip name must match in full, unlike the fragments searched for in the
        // log.
        if ((r.kind == sky::AudioRequest::Kind::Play || r.kind == sky::AudioRequest::Kind::OneShot) &&
            (clip == nullptr || r.clip == *clip))
            ++n;
    }
    return n;
}

bool soundRequested(const Condition& c, const std::string* clip) { return soundRequests(c, clip) > 0; }

// The whole address must match; a null `address` accepts any address opened since the mark.
bool urlOpened(const Condition& c, const std::string* address) {
    const auto& urls = sky::Platform::openedUrls();
    for (size_t i = c.since ? c.since->urls : 0; i < urls.size(); ++i)
        if (address == nullptr || urls[i] == *address) return true;
    return false;
}

// `ad` and `no-ad` words: KIND [unit UNIT] ["PARAMETERS"].
struct AdQuery {
    std::string kind, unit, parameters;
    // The flags keep a word that was left out apart from one that is empty: an empty UNIT asks for
    // requests whose ad unit is empty, while no UNIT accepts them all.
    bool withUnit = false, withParameters = false;
};

// Reads the words from left to right. `ShowBanner unit top show=false` gives the kind ShowBanner,
// then the unit top, which moves i from 1 to 3, then the parameters show=false. A `unit` with
// nothing after it would be taken for parameters here, so checkAdWords refuses it beforehand.
AdQuery adQuery(const Words& args) {
    AdQuery q;
    size_t i = 0;
    if (i < args.size()) q.kind = args[i++];
    if (i + 1 < args.size() && args[i] == "unit") q.unit = args[i + 1], q.withUnit = true, i += 2;
    if (i < args.size()) q.parameters = args[i], q.withParameters = true;
    return q;
}

std::string checkAdWords(const std::string& name, const Words& args) {
    // No words at all are fine for `no-ad`, where they mean that no request of any kind was made.
    if (args.empty()) return name == "ad" ? "ad needs a request kind (ShowInterstitial, ShowBanner, ...)" : "";
    // Counts the words after KIND, less the two of `unit UNIT`, which leaves at most one for
    // PARAMETERS. `ShowBanner unit top show=false` has 3 after the kind and 1 after the
    // subtraction, while `ShowBanner a b` keeps 2 and is refused.
    size_t rest = args.size() - 1;
    if (rest >= 2 && args[1] == "unit") rest -= 2;
    // The second half catches `ShowBanner unit`, whose single remaining word would otherwise pass
    // as PARAMETERS.
    if (rest > 1 || (args.size() >= 2 && args[1] == "unit" && args.size() < 3))
        return name + " takes KIND [unit UNIT] [\"PARAMETERS\"]";
    // Built once from the enumerators 0 to ShowRewardedVideo. A kind added after that one would be
    // refused as unknown until the loop's bound is moved.
    static const std::set<std::string> kinds = [] {
        std::set<std::string> k;
        for (int i = 0; i <= static_cast<int>(sky::AdRequestKind::ShowRewardedVideo); ++i)
            k.insert(sky::adRequestKindName(static_cast<sky::AdRequestKind>(i)));
        return k;
    }();
    if (!kinds.count(args[0])) {
        std::string list;
        for (const auto& k : kinds) list += (list.empty() ? "" : " ") + k;
        return "unknown ad request kind " + args[0] + " (one of " + list + ")";
    }
    return {};
}

// The matching ad requests since the mark; `found` tells what came closest.
bool adRequested(const Condition& c, std::string& found) {
    auto* ads = sky::AdMediationManager::current();
    found = "no such request";
    // The comma stores the explanation and then returns false, a form the tests in the table use
    // too. As no request is found without an ad SDK, `no-ad` holds there.
    if (ads == nullptr) return found = "no ad SDK", false;
    const AdQuery q = adQuery(c.args);
    const auto& requests = ads->requests();
    for (size_t i = c.since ? std::min(c.since->adRequests, requests.size()) : 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        // Another kind leaves `found` alone, while a wrong unit or wrong parameters overwrite it,
        // so after a failure it describes the last request of the right kind. The unit must match
        // in full; the parameters need only contain the given text.
        if (!q.kind.empty() && sky::adRequestKindName(r.kind) != q.kind) continue;
        if (q.withUnit && r.adUnit != q.unit) {
            found = "requests for other ad units (" + r.adUnit + ")";
            continue;
        }
        if (q.withParameters && r.parameters.find(q.parameters) == std::string::npos) {
            found = "requests with other parameters (" + r.parameters + ")";
            continue;
        }
        found = "a request";
        return true;
    }
    return false;
}

// The count, object path included, tells the forms apart: 2 words are a name, 4 or 5 are three or
// four channels, and 3 fit neither. A colour name is not looked up here, so an unknown one fails
// when the condition is tested.
std::string checkColour(const std::string&, const Words& args) {
    if (args.size() == 2) return {};
    if (args.size() == 3) return "color needs a name or 3 or 4 numbers";
    for (size_t i = 1; i < args.size(); ++i)
        if (!numberWord(args[i])) return "color needs 3 or 4 numbers, found " + args[i];
    return numbersIn("color", args, 1, args.size(), 0, 255);
}

bool colourMatches(Player& p, const Condition& c, std::string& found) {
    sky::SceneObject* o = p.object(c.args[0]);
    if (o == nullptr) return found = "no such object", false;
    sky::Color actual;
    // An object that has both a Text and an Image is judged by its Text.
    if (auto* t = o->get<sky::Text>())
        actual = t->color;
    else if (auto* i = o->get<sky::Image>())
        actual = i->color;
    else
        return found = "no text or image on it", false;
    sky::Color want;
    const size_t given = c.args.size() - 1;  // a name, or 3 or 4 channels
    if (given == 1) {
        if (!sky::namedColor(c.args[1], want)) return found = "an unknown colour name", false;
    } else {
        float ch[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < given; ++i) ch[i] = static_cast<float>(*numberWord(c.args[1 + i]));
        // One channel above 1 puts all of them on the 0..255 scale, alpha included. `255 128 0`
        // becomes (1, 0.502, 0) with alpha 1, whereas `255 128 0 1` gets an alpha of 1/255, nearly
        // transparent. `1 1 1` stays on the unit scale and is white.
        const bool bytes = ch[0] > 1 || ch[1] > 1 || ch[2] > 1 || ch[3] > 1;
        const float k = bytes ? 255.0f : 1.0f;
        want = {ch[0] / k, ch[1] / k, ch[2] / k, given == 4 ? ch[3] / k : 1.0f};
    }
    std::ostringstream s;
    s << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ")";
    found = s.str();
    // Half of one 8-bit step, about 0.002: a colour rounded to bytes still matches, and the
    // neighbouring byte value, twice that far away, does not.
    const float tolerance = 0.5f / 255.0f;
    return std::abs(actual.r - want.r) <= tolerance && std::abs(actual.g - want.g) <= tolerance &&
           std::abs(actual.b - want.b) <= tolerance && std::abs(actual.a - want.a) <= tolerance;
}

// The three numbers X Y Z [TOLERANCE] of a transform check against the object's world position or
// world Euler angles (degrees, each compared on the circle).
bool vectorMatches(Player& p, const Condition& c, std::string& found) {
    sky::SceneObject* o = p.object(c.args[0]);
    if (o == nullptr) return found = "no such object", false;
    const bool angles = c.name == "rotation";
    const sky::Vec3 actual = angles ? o->eulerAngles() : o->position();
    // The object's path is args[0] and the three numbers are args[1] to args[3], so a fifth word
    // is the tolerance.
    const double tolerance = c.args.size() > 4 ? *numberWord(c.args[4]) : angles ? 0.5 : 0.01;
    std::ostringstream s;
    s << "(" << actual.x + 0.0f << ", " << actual.y + 0.0f << ", " << actual.z + 0.0f << ")";  // no -0
    found = s.str();
    for (int i = 0; i < 3; ++i) {
        double d = std::abs(actual[i] - *numberWord(c.args[1 + i]));
        // Takes the short way round the circle: 359.8 against 0 differs by 359.8, whose remainder
        // by 360 is -0.2, so it passes the default tolerance of 0.5.
        if (angles) d = std::abs(std::remainder(d, 360.0));
        // A difference exactly equal to the tolerance still passes, and a single axis beyond it
        // fails the whole check.
        if (d > tolerance) return false;
    }
    return true;
}

// The tolerance starts at 0 because no distance could be within a negative one.
std::string checkVector(const std::string& name, const Words& args) {
    if (std::string e = numbersIn(name, args, 1, 4, -maxWorld, maxWorld); !e.empty()) return e;
    return args.size() > 4 ? numberIn(name + " tolerance", args[4], 0, maxWorld) : "";
}

}  // namespace

// A new condition needs just a row here, since checkCondition, test and Scenario::reference all
// read this table. After the two texts a row gives the least and most number of words, whether
// `since MARK` may follow, the check of the words (null when their count is enough) and the test.
const std::vector<CheckKind>& checkKinds() {
    static const std::vector<CheckKind> table = {
        {{"shown", "hidden"}, "`shown PATH`, `hidden PATH`", "the object is (not) shown in the tree", 1, 1, false, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             // Two names in a row share one test, which compares the state it saw with whether the
             // positive name was used. A missing object fails both, so `hidden` does not hold for
             // a path that leads nowhere.
             sky::SceneObject* o = p.object(c.args[0]);
             if (o == nullptr) return found = "no such object", false;
             const bool shown = o->shownInTree();
             found = shown ? "shown" : "hidden";
             return shown == (c.name == "shown");
         }},
        {{"text"}, "`text PATH \"TEXT\"`", "the object's Text reads exactly TEXT", 2, 2, false, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             auto* text = o ? o->get<sky::Text>() : nullptr;
             if (text == nullptr) return found = o ? "no text on it" : "no such object", false;
             found = "\"" + text->text + "\"";
             return text->text == c.args[1];
         }},
        {{"color"}, "`color PATH COLOUR`",
         "its Text or Image has the colour: a name (`white`, `orange`, ...) or `r g b [a]` in 0..1 or 0..255", 2, 5,
         false, checkColour, colourMatches},
        {{"position"}, "`position PATH X Y Z [TOLERANCE]`",
         "the object's world position is within TOLERANCE (0.01 by default) of (X, Y, Z) on each axis", 4, 5, false,
         checkVector, vectorMatches},
        {{"rotation"}, "`rotation PATH X Y Z [TOLERANCE]`",
         "the object's world Euler angles are within TOLERANCE degrees (0.5 by default) of (X, Y, Z)", 4, 5, false,
         checkVector, vectorMatches},
        {{"pref"}, "`pref KEY N`, `pref KEY absent`", "the saved value is N (an absent key reads 0), or the key is not saved", 2,
         2, false,
         [](const std::string&, const Words& args) {
             return args[1] == "absent" ? "" : numberIn("pref", args[1], int32Least, int32Most, true);
         },
         [](Player&, const Condition& c, std::string& found) {
             const bool saved = sky::Prefs::hasKey(c.args[0]);
             const int actual = sky::Prefs::getInt(c.args[0]);
             found = std::to_string(actual);
             // An absent key reads 0, so `pref KEY 0` also holds for a key that was never saved;
             // `absent` is the form that tells the two apart.
             if (c.args[1] == "absent") return !saved;
             return actual == static_cast<int>(*numberWord(c.args[1]));
         }},
        {{"log", "no-log"}, "`log \"FRAGMENT\"`, `no-log \"FRAGMENT\"`",
         "a log line containing FRAGMENT has (not) been written since the script began", 1, 1, true, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             const bool seen = !logLinesWith(p, c, c.args[0]).empty();
             found = seen ? "such a line" : "no such line";
             return seen == (c.name == "log");
         }},
        {{"count"}, "`count log \"FRAGMENT\" OP N`, `count sound \"CLIP\" OP N`",
         "the number of log lines containing FRAGMENT, or of requests to play the clip, compared with N", 4, 4, true,
         [](const std::string&, const Words& args) {
             if (args[0] != "log" && args[0] != "sound")
                 return std::string("count counts log lines or sound requests: count log \"FRAGMENT\" OP N, count sound \"CLIP\" OP N");
             if (std::string e = comparison("count", args[2]); !e.empty()) return e;
             return numberIn("count", args[3], 0, int32Most, true);
         },
         [](Player& p, const Condition& c, std::string& found) {
             const bool sounds = c.args[0] == "sound";
             // Log lines are counted by fragment and sounds by full clip name. With `since MARK`
             // both counts start at the mark.
             const size_t n = sounds ? soundRequests(c, &c.args[1]) : logLinesWith(p, c, c.args[1]).size();
             found = std::to_string(n) + (sounds ? " requests" : " lines");
             return compare(static_cast<double>(n), c.args[2], *numberWord(c.args[3]));
         }},
        {{"order"}, "`order log \"FIRST\" \"THEN\"`",
         "a log line containing FIRST was written, and after it one containing THEN", 3, 3, true,
         [](const std::string&, const Words& args) {
             // The word `log` is required although it is the one choice, so that the line reads
             // like `count log`.
             return args[0] == "log" ? "" : std::string("order compares log lines: order log \"FIRST\" \"THEN\"");
         },
         [](Player& p, const Condition& c, std::string& found) {
             const auto first = logLinesWith(p, c, c.args[1]);
             const auto then = logLinesWith(p, c, c.args[2]);
             if (first.empty()) return found = "no line with the first", false;
             if (then.empty()) return found = "no line with the second", false;
             found = "the second first";
             return then.back() > first.front();
         }},
        {{"elapsed"}, "`elapsed since MARK OP S`", "the seconds since the mark compared with S", 4, 4, false,
         [](const std::string&, const Words& args) {
             // Here `since` leads the words instead of ending them, so the row does not allow the
             // trailing form and the mark stays in args[1], where checkCondition looks it up.
             if (args[0] != "since") return std::string("elapsed needs since MARK OP S");
             if (std::string e = comparison("elapsed", args[2]); !e.empty()) return e;
             return numberIn("elapsed", args[3], 0, maxSeconds);
         },
         [](Player& p, const Condition& c, std::string& found) {
             const double s = p.engine.unscaledTime() - p.marks.at(c.args[1]).time;
             found = shortNumber(s) + " s";
             return compare(s, c.args[2], *numberWord(c.args[3]));
         }},
        {{"field"}, "`field PATH Component.field OP VALUE`",
         "a described field of the object's component compared with VALUE: numbers with any OP, true/false, texts, enum "
         "names and lists (`[1, 2, 3]`) with `==` or `!=`",
         4, 4, false,
         [](const std::string&, const Words& args) {
             if (std::string e = checkMember("field", args[1], false); !e.empty()) return e;
             if (std::string e = comparison("field", args[2]); !e.empty()) return e;
             // checkMember must have passed before this line, because the type and the field are
             // dereferenced without a test.
             const sky::FieldInfo& f = *memberOf(args[1]).type->field(memberOf(args[1]).name);
             // The test reads a field through its write function, so a field without one is
             // refused before the script runs.
             if (!f.write) return args[1] + " holds " + f.expected + ", which scripts cannot read";
             if (!numericField(f) && args[2] != "==" && args[2] != "!=")
                 return args[1] + " holds " + f.expected + ": only == and != compare it";
             if (numericField(f) && !numberWord(args[3])) return args[1] + " holds a number, found " + args[3];
             return std::string();
         },
         [](Player& p, const Condition& c, std::string& found) {
             const Member m = memberOf(c.args[1]);
             sky::SceneObject* o = p.object(c.args[0]);
             sky::Component* component = o ? componentOn(*o, *m.type) : nullptr;
             if (component == nullptr) return found = o ? "no " + m.type->name + " on it" : "no such object", false;
             sky::Json actual;
             m.type->field(m.name)->write(*component, actual);
             found = actual.dump();
             const sky::Json want = jsonOf(c.args[3]);
             // Two numbers go through compare, which handles every operator. Otherwise the
             // operator is == or !=, and the result of the equality is matched against which of
             // the two was asked: unequal values make `!=` hold.
             if (actual.is_number() && want.is_number())
                 return compare(actual.get<double>(), c.args[2], want.get<double>());
             return jsonEqual(actual, want) == (c.args[2] == "==");
         }},
        {{"scene"}, "`scene NAME`", "the current scene", 1, 1, false, nullptr,
         [](Player&, const Condition& c, std::string& found) {
             found = sky::Scenes::get().currentName();
             return found == c.args[0];
         }},
        {{"value"}, "`value NAME OP NUMBER`",
         "a game value compared with `==`, `!=`, `<`, `<=`, `>`, `>=`: `time`, `timescale`, `frame`, the game's values "
         "(`levelNo`, `isGameStarted`, `isGamePause`, `isGameOver`, `levelComplete`, `levelFailed`, `hitCount`, "
         "`timeLeft`, `isRewardedLoaded`, `masterVolume`, `heroX`, `heroY`, `heroZ`, `dishYaw`, `dishTilt`, `mapX`, "
         "`mapY`, `mapZoom`), an object's world position `PATH.x`, `PATH.y`, `PATH.z`, or a number kept by `remember`",
         3, 3, false,
         [](const std::string&, const Words& args) {
             // The name is not checked in advance: it is resolved by namedValue against the
             // running player, as it may be an object's position or a remembered number. A name
             // that resolves to nothing fails the condition whatever the operator.
             if (std::string e = comparison("value", args[1]); !e.empty()) return e;
             return numberWord(args[2]) ? "" : "value needs a number, found " + args[2];
         },
         [](Player& p, const Condition& c, std::string& found) {
             const auto actual = namedValue(p, c.args[0]);
             if (!actual) return found = "no value named " + c.args[0], false;
             found = shortNumber(*actual);
             return compare(*actual, c.args[1], *numberWord(c.args[2]));
         }},
        {{"url", "no-url"}, "`url \"ADDRESS\"`, `no-url [\"ADDRESS\"]`",
         "the address (or, for `no-url` without one, any address) was (not) handed to the platform's opener", 0, 1, true,
         [](const std::string& name, const Words& args) {
             // The row admits zero words for the sake of `no-url`, so a bare `url` has to be
             // refused here. The `sound` row does the same.
             return name == "url" && args.empty() ? std::string("url needs an address") : "";
         },
         [](Player&, const Condition& c, std::string& found) {
             const auto& urls = sky::Platform::openedUrls();
             // Quotes the newest address of the whole run, which may be older than the mark.
             found = urls.empty() ? "no address" : "\"" + urls.back() + "\"";
             const bool opened = urlOpened(c, c.args.empty() ? nullptr : &c.args[0]);
             return opened == (c.name == "url");
         }},
        {{"sound", "no-sound"}, "`sound \"CLIP\"`, `no-sound [\"CLIP\"]`",
         "the audio layer was (not) asked to play the clip (for `no-sound` without one, any clip)", 0, 1, true,
         [](const std::string& name, const Words& args) {
             return name == "sound" && args.empty() ? std::string("sound needs a clip") : "";
         },
         [](Player&, const Condition& c, std::string& found) {
             const bool played = soundRequested(c, c.args.empty() ? nullptr : &c.args[0]);
             found = played ? "a request" : "no such request";
             return played == (c.name == "sound");
         }},
        {{"ad", "no-ad"}, "`ad KIND [unit UNIT] [\"PARAMETERS\"]`, `no-ad [KIND [unit UNIT] [\"PARAMETERS\"]]`",
         "the ad SDK was (not) asked for KIND (`ShowInterstitial`, `ShowBanner`, ...; for `no-ad` without one, anything), "
         "for the ad unit UNIT, with PARAMETERS among its parameters (`show=false`)",
         0, 4, true, checkAdWords,
         [](Player&, const Condition& c, std::string& found) {
             const bool asked = adRequested(c, found);
             return asked == (c.name == "ad");
         }},
        {{"muted", "unmuted"}, "`muted PATH`, `unmuted PATH`", "the object's audio source is (not) muted", 1, 1, false,
         nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             auto* source = o ? o->get<sky::AudioSource>() : nullptr;
             if (source == nullptr) return found = o ? "no audio source on it" : "no such object", false;
             found = source->mute ? "muted" : "unmuted";
             return source->mute == (c.name == "muted");
         }},
        {{"enabled", "disabled"}, "`enabled PATH Component`, `disabled PATH Component`",
         "the object's component of that type is (not) enabled", 2, 2, false,
         [](const std::string&, const Words& args) { return knownType(args[1]); },
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             // The registry's answer is dereferenced directly because knownType has already
             // accepted the name.
             sky::Component* component = o ? componentOn(*o, *sky::ComponentRegistry::global().find(c.args[1])) : nullptr;
             if (component == nullptr) return found = o ? "no " + c.args[1] + " on it" : "no such object", false;
             found = component->enabled() ? "enabled" : "disabled";
             return component->enabled() == (c.name == "enabled");
         }},
        {{"tag"}, "`tag PATH TAG`", "the object's tag is TAG (`Untagged` when none was given)", 2, 2, false, nullptr,
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             if (o == nullptr) return found = "no such object", false;
             found = o->tag();
             return o->tag() == c.args[1];
         }},
        {{"parameter"}, "`parameter PATH NAME OP VALUE`",
         "a parameter of the object's Animator compared with VALUE: float and int parameters with any OP, bool and "
         "trigger parameters with `true` or `false` and `==` or `!=`",
         4, 4, false,
         [](const std::string&, const Words& args) {
             if (std::string e = comparison("parameter", args[2]); !e.empty()) return e;
             // true and false have no order, so just the two equality operators go with them.
             // Whether the parameter really is a flag shows only once the test has the Animator.
             if (args[3] == "true" || args[3] == "false")
                 return args[2] == "==" || args[2] == "!=" ? "" : std::string("parameter compares true and false with == or !=");
             return numberWord(args[3]) ? "" : "parameter needs a number, true or false, found " + args[3];
         },
         [](Player& p, const Condition& c, std::string& found) {
             sky::SceneObject* o = p.object(c.args[0]);
             auto* animator = o ? o->get<sky::Animator>() : nullptr;
             if (animator == nullptr) return found = o ? "no Animator on it" : "no such object", false;
             const auto now = animator->parameterNow(c.args[1]);
             if (!now) return found = "no parameter named " + c.args[1], false;
             const bool flag = now->first == sky::AnimatorParameterType::Bool || now->first == sky::AnimatorParameterType::Trigger;
             found = flag ? (now->second != 0 ? "true" : "false") : shortNumber(now->second);
             const bool wantsFlag = c.args[3] == "true" || c.args[3] == "false";
             // A flag compared with a number, or the reverse, fails under every operator.
             // Otherwise `speed == true` would hold for a number that happens to be 1, and `!=`
             // could pass merely because the types differ.
             if (flag != wantsFlag) return found += flag ? " (a bool)" : " (a number)", false;
             const double want = wantsFlag ? (c.args[3] == "true" ? 1 : 0) : *numberWord(c.args[3]);
             return compare(now->second, c.args[2], want);
         }},
        {{"quit"}, "`quit`", "the game asked to quit", 0, 0, false, nullptr,
         [](Player&, const Condition&, std::string& found) {
             found = sky::Platform::quitRequested() ? "a quit" : "no quit";
             return sky::Platform::quitRequested();
         }},
    };
    return table;
}

// The condition's name is at `at` and its words end before `end`, so it can be part of a longer
// line. `known` holds the marks a `since` may name. An empty result means the words are accepted.
std::string checkCondition(const Words& w, size_t at, size_t end, const std::set<std::string>& known) {
    const CheckKind* kind = findKind(checkKinds(), w[at]);
    if (kind == nullptr) return "unknown check '" + w[at] + "' (the checks: " + namesOf(checkKinds()) + ")";
    Words args(w.begin() + static_cast<long>(at) + 1, w.begin() + static_cast<long>(end));
    // The suffix goes before the words are counted: `log "x" since start` has 3 words after the
    // name, but the row allows 1, and after the cut just "x" is left.
    if (kind->since && args.size() >= 2 && args[args.size() - 2] == "since") {
        if (!known.count(args.back())) return "no mark " + args.back() + " before this line";
        args.resize(args.size() - 2);
    }
    // Runs ahead of the count below, so it has to make sure itself that a second word exists.
    if (w[at] == "elapsed" && args.size() >= 2 && !known.count(args[1])) return "no mark " + args[1] + " before this line";
    const int count = static_cast<int>(args.size());
    // The count comes before the row's own check, which indexes the words freely: `count` reads
    // args[3] because its row demands 4.
    if (count < kind->least || count > kind->most) return aritySays(w[at], kind->least, kind->most, count);
    return kind->check ? kind->check(w[at], args) : "";
}

bool test(Player& p, const Words& w, size_t at, size_t end, std::string& found) {
    // Found without a null test, as checkCondition has refused unknown names.
    const CheckKind* kind = findKind(checkKinds(), w[at]);
    Condition c{w[at], Words(w.begin() + static_cast<long>(at) + 1, w.begin() + static_cast<long>(end))};
    if (kind->since && c.args.size() >= 2 && c.args[c.args.size() - 2] == "since") {
        // Points into the player's own marks instead of copying; the condition that holds it lasts
        // just for this call.
        c.since = &p.marks.at(c.args.back());
        c.args.resize(c.args.size() - 2);
    }
    return kind->test(p, c, found);
}

}  // namespace skyrook::scenario
