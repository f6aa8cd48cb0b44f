#pragma once
// The 2D boxes of a physics world and their contact reports (rules in box_collider_2d.h).
#include <vector>

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/internal/layer_matrix.h"

namespace sky {

class Contacts2D {
public:
    void add(BoxCollider2D& box);
    void remove(const BoxCollider2D& box);
    /// Removes every box for which `goes(box)` holds, in one pass.
    template <class Goes>
    void removeIf(Goes goes) {
        std::erase_if(boxes_, [&](BoxCollider2D* box) { return goes(*box); });
    }
    bool contains(const BoxCollider2D& box) const;
    /// Joined boxes in the order they joined.
    const std::vector<BoxCollider2D*>& boxes() const { return boxes_; }

    /// Calls onContact2DStay for every overlapping pair of this step.
    void report(const LayerMatrix& layers);

private:
    std::vector<BoxCollider2D*> boxes_;
};

}  // namespace sky
