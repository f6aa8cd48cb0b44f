/*
 * Runs as one routine that adds to the text, waits and clears it, message after message, then
 * ends. With the default pauses a message of two words takes about 2.4 s.
 */
#include "game/presentation/word_by_word_script.h"

#include "engine/core/log.h"
#include "engine/ui/graphics.h"

namespace skyrook {
namespace {

std::vector<std::string> words(const std::string& message) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t blank; (blank = message.find(' ', from)) != std::string::npos; from = blank + 1)
        out.push_back(message.substr(from, blank - from));
    // The rest after the last blank, so even an empty message yields one empty word and still
    // takes both pauses.
    out.push_back(message.substr(from));
    return out;
}

}  // namespace

void WordByWordScript::onStart() {
    // Cleared first because type() only appends, and text left from the scene would stay in front
    // of the first message.
    textComp->text.clear();
    start(type());
}

sky::Routine WordByWordScript::type() {
    // The loop holds references into the message list across the waits, so the list must not
    // change while typing runs.
    for (const std::string& entry : message) {
        for (const std::string& word : words(entry)) {
            textComp->text += word + " ";
            sky::Log::info(word);
            co_await sky::wait(letterPause);
        }
        co_await sky::wait(sentencePause);
        textComp->text.clear();
    }
}

void WordByWordScript::describe(sky::Schema<WordByWordScript>& s) {
    s.field("letterPause", &WordByWordScript::letterPause)
        .field("sentencePause", &WordByWordScript::sentencePause)
        .field("message", &WordByWordScript::message)
        .field("textComp", &WordByWordScript::textComp);
}

}  // namespace skyrook
