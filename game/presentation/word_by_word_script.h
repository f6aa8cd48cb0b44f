#pragma once
// Types messages into a text one word at a time: each word and a blank, `letterPause` after each
// word, `sentencePause` after each message, then the text is cleared for the next. Words are split
// at every single blank, so two blanks in a row type an empty word. Starts on the component's first
// active frame only: hidden mid-way it stops where it is, and showing it again does not restart it.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class Text;
}

namespace skyrook {

class WordByWordScript : public sky::Component {
public:
    float letterPause = 0.2f;   // seconds after each word
    float sentencePause = 2;    // seconds after a whole message, before it is cleared
    std::vector<std::string> message;
    sky::Ref<sky::Text> textComp;

    void onStart() override;

    static void describe(sky::Schema<WordByWordScript>& s);

private:
    sky::Routine type();
};

}  // namespace skyrook
