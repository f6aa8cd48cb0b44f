#pragma once
// Chooses what the intro shows: every level has a tour of its own site (seven viewpoints and six
// laser effects, laid out round the site's lot), and on creation, before the intro starts, this
// hands the current level's tour to the cut scene and puts the cut-scene camera at its first
// viewpoint, so that the intro's glide stays over that site.
//
// A tour is an object with two children: "Viewpoints" (the viewpoints, in order) and "Lasers" (the
// laser effects, in order, hidden until the intro shows them). A missing tour or part is reported
// with one error line and the cut scene keeps the lists the scene gave it.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class CutScene;

class IntroSiteTour : public sky::Component {
public:
    std::vector<sky::Ref<sky::SceneObject>> tours;  // one per level, level 1 first
    sky::Ref<CutScene> cutScene;

    void onCreate() override;

    static void describe(sky::Schema<IntroSiteTour>& s);
};

}  // namespace skyrook
