#pragma once
// What the UI draws: pictures and texts. Both sit on an object with a UiRect. With raycastTarget
// set they catch pointers (and hide what lies under them from the pointer), passing the events on
// to the nearest pointer target at or above them, as a button's picture does.
#include <string>

#include "engine/core/schema.h"

namespace sky {

class Image : public Component {
public:
    Color color = Color::white();
    std::string sprite;  // picture name; empty draws a plain rectangle of `color`
    float fillAmount = 1;  // 0..1, the share of the picture drawn from the left
    bool raycastTarget = true;

    static void describe(Schema<Image>& s);
};

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 24;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;

    static void describe(Schema<Text>& s);
};

}  // namespace sky
