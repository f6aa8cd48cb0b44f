#pragma once
// People resting on the city's benches, sitting with the humanoid's sit clip (person_model.h):
// `count` sitters, each on a bench within `radius` metres of the hero, facing the street. A
// sitter whose bench the hero has left behind (farther than `radius` and a half) moves to the free
// bench nearest the hero, but only while nobody could see either bench (out_of_sight.h), so that
// nobody is seen to vanish or appear. Made when the scene starts, on the benches nearest the hero.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class CityBuilder;
}

namespace skyrook {

class BenchSitters : public sky::Component {
public:
    sky::Ref<sky::CityBuilder> city;
    sky::Ref<sky::SceneObject> hero;
    int count = 6;
    float radius = 80;

    void onStart() override;
    void onFrame() override;

    /// The bench (an index into the layout's benches) each sitter is on; -1: none free for him.
    const std::vector<int>& benchesTaken() const { return benches_; }
    /// The sitters' objects, in the order of benchesTaken().
    const std::vector<sky::Ref<sky::SceneObject>>& sitters() const { return sitters_; }

    static void describe(sky::Schema<BenchSitters>& s);

private:
    /// The free bench nearest the hero within `radius` that nobody sees (at the start: any), or -1.
    int freeBench(bool unseen) const;
    void seat(size_t sitter, int bench);

    std::vector<sky::Ref<sky::SceneObject>> sitters_;
    std::vector<int> benches_;
    float checkIn_ = 0;
};

}  // namespace skyrook
