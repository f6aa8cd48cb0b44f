/*
 * Tests 2D boxes for overlap in the world x/y plane and calls the contact hooks for the pairs
 * found. Each box becomes four world corners, and two such quads are compared on separating axes.
 * Contacts2D holds plain pointers it doesn't own, so a box must be removed before it is destroyed.
 * Its report() first collects all touching pairs and only then calls hooks, which may change the
 * list.
 */
#include "engine/physics/box_collider_2d.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/internal/contacts_2d.h"
#include "engine/physics/internal/hook_calls.h"
#include "engine/physics/physics_world.h"

namespace sky {
namespace {

// The box as a parallelogram in the world x/y plane, corners in winding order.
using Quad = std::array<Vec2, 4>;

// Dropping z projects the box onto the plane: one turned 60 degrees about y keeps half its width.
Quad worldQuad(const BoxCollider2D& box) {
    const Mat4 toWorld = box.object().localToWorld();
    const Vec2 h = box.size * 0.5f;
    const Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    Quad q;
    for (int i = 0; i < 4; ++i) {
        const Vec4 p = toWorld * Vec4(box.offset + local[i], 0, 1);
        q[i] = {p.x, p.y};
    }
    return q;
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The cross product of the two edges at corner 0 is the signed area, 6 for a 2 by 3 box; abs
// accepts mirrored boxes, whose winding is reversed.
bool hasArea(const Quad& q) { return std::abs(cross(q[1] - q[0], q[3] - q[0])) > 1e-12f; }

// True when the projections of both quads on `axis` leave a gap or only touch.
bool separatedOn(Vec2 axis, const Quad& a, const Quad& b) {
    auto project = [axis](const Quad& q) {
        float lo = glm::dot(q[0], axis), hi = lo;
        for (int i = 1; i < 4; ++i) {
            const float d = glm::dot(q[i], axis);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        return std::pair{lo, hi};
    };
    const auto [aLo, aHi] = project(a);
    const auto [bLo, bHi] = project(b);
    // With <=, intervals 0..1 and 1..2 count as separated, so shared edges are no contact.
    return aHi <= bLo || bHi <= aLo;
}

// Separating axes of two parallelograms: the normals of two adjacent edges of each.
bool quadsOverlap(const Quad& a, const Quad& b) {
    if (!hasArea(a) || !hasArea(b)) return false;
    for (const Quad* q : {&a, &b})
        for (int e = 0; e < 2; ++e) {
            // Opposite edges are parallel, so two per quad suffice. The normal needs no unit
            // length, since both quads are projected on the same axis.
            const Vec2 edge = (*q)[e + 1] - (*q)[e];
            if (separatedOn({-edge.y, edge.x}, a, b)) return false;
        }
    return true;
}

}  // namespace

bool overlap2D(const BoxCollider2D& a, const BoxCollider2D& b) { return quadsOverlap(worldQuad(a), worldQuad(b)); }

void BoxCollider2D::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->join(*this);
}

void BoxCollider2D::onDisable() {
    // Leaves the world it joined, whichever one is current by now.
    if (world_ != nullptr) world_->leave(*this);
}

void BoxCollider2D::describe(Schema<BoxCollider2D>& s) {
    s.field("offset", &BoxCollider2D::offset)
        .field("size", &BoxCollider2D::size)
        .field("isTrigger", &BoxCollider2D::isTrigger);
}

// ---- Contacts2D ----

void Contacts2D::add(BoxCollider2D& box) {
    // A box listed twice would be reported twice against its neighbours.
    if (!contains(box)) boxes_.push_back(&box);
}

void Contacts2D::remove(const BoxCollider2D& box) { std::erase(boxes_, &box); }

bool Contacts2D::contains(const BoxCollider2D& box) const {
    return std::find(boxes_.begin(), boxes_.end(), &box) != boxes_.end();
}

void Contacts2D::report(const LayerMatrix& layers) {
    if (boxes_.size() < 2) return;
    std::vector<Quad> quads;
    quads.reserve(boxes_.size());
    for (const BoxCollider2D* box : boxes_) quads.push_back(worldQuad(*box));

    // Find every pair first: the hooks may show, hide or move boxes.
    std::vector<std::pair<BoxCollider2D*, BoxCollider2D*>> touching;
    // Starting j after i visits each pair once; quads[i] belongs to boxes_[i], so the list must
    // not change during this loop.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        for (std::size_t j = i + 1; j < boxes_.size(); ++j) {
            BoxCollider2D& a = *boxes_[i];
            BoxCollider2D& b = *boxes_[j];
            if (&a.object() == &b.object() || layers.ignored(a.object().layer(), b.object().layer())) continue;
            if (quadsOverlap(quads[i], quads[j])) touching.emplace_back(&a, &b);
        }

    for (auto [a, b] : touching) {
        // Searches the live list at each call, so it turns false once a hook has removed either
        // box.
        auto bothJoined = [this, a = a, b = b] { return contains(*a) && contains(*b); };
        SceneObject& objectA = a->object();
        SceneObject& objectB = b->object();
        callOnActiveComponents(objectA, "onContact2DStay", bothJoined,
                               [&](Component& c) { c.onContact2DStay(objectB); });
        callOnActiveComponents(objectB, "onContact2DStay", bothJoined,
                               [&](Component& c) { c.onContact2DStay(objectA); });
    }
}

}  // namespace sky
