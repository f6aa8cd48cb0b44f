#pragma once
// A line through a list of points, drawn as a strip whose width and colour blend from the first
// point to the last. Points are world positions, or positions in the object's own frame when
// `useWorldSpace` is false.
//
// A `glow` line is drawn as light: brightest along its middle, fading to nothing at its sides and,
// in round ends, half its width past its first and last points; its colour is added to what is
// behind it instead of covering it (its alpha scales how much). A glow line of two points close
// together is a soft round blob.
#include <vector>

#include "engine/core/schema.h"
#include "engine/render/render_list.h"

namespace sky {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions{{0, 0, 0}, {0, 0, 1}};
    bool useWorldSpace = true;
    float startWidth = 0.1f;  // metres
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool glow = false;

    void onEnable() override { RenderList<LineRenderer>::add(*this); }
    void onDisable() override { RenderList<LineRenderer>::remove(*this); }

    static void describe(Schema<LineRenderer>& s);

    int positionCount() const { return static_cast<int>(positions.size()); }
    /// Grows (with points at the origin) or shrinks the list; a negative count logs an error.
    void setPositionCount(int count);
    /// An index outside the list logs an error and changes nothing.
    void setPosition(int index, Vec3 p);
    /// The point at `index`; outside the list logs an error and reads the origin.
    Vec3 position(int index) const;
    /// `position(index)` in world space, whichever space the points are kept in.
    Vec3 worldPosition(int index) const;

private:
    bool checkIndex(int index, const char* what) const;
};

}  // namespace sky
