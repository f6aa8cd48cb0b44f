/*
 * Registers the fields of the picture and text components with their schemas, pairing each member
 * with the name it goes by there.
 */
#include "engine/ui/graphics.h"

namespace sky {

void Image::describe(Schema<Image>& s) {
    s.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("raycastTarget", &Image::raycastTarget);
}

// An enum field needs a table of names, so alignment brings one row for each of the nine
// enumerators. An enumerator added to TextAlignment needs a row here too, or it has no name to be
// set by.
void Text::describe(Schema<Text>& s) {
    s.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment,
               EnumNames<TextAlignment>{{{"upperLeft", TextAlignment::UpperLeft},
                                         {"upperCenter", TextAlignment::UpperCenter},
                                         {"upperRight", TextAlignment::UpperRight},
                                         {"middleLeft", TextAlignment::MiddleLeft},
                                         {"middleCenter", TextAlignment::MiddleCenter},
                                         {"middleRight", TextAlignment::MiddleRight},
                                         {"lowerLeft", TextAlignment::LowerLeft},
                                         {"lowerCenter", TextAlignment::LowerCenter},
                                         {"lowerRight", TextAlignment::LowerRight}}})
        .field("raycastTarget", &Text::raycastTarget);
}

}  // namespace sky
