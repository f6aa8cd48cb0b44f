#pragma once
// A plain pointer target whose events call lists of operations set in the scene (the level
// images of the level selection, drag areas). It catches every pointer event, so nothing under it
// receives one.
//
// A press ends with its pointer: hidden while pressed (a panel change), the area keeps the press
// and runs its pointer-up list when that pointer goes up (ui_system.h), so a held jet or beam
// keeps what it was doing across the change.
#include <set>

#include "engine/core/schema.h"
#include "engine/ui/pointer_handler.h"

namespace sky {

class PointerArea : public Component, public PointerTarget {
public:
    BindingList onPointerDown;
    BindingList onPointerUp;
    BindingList onClick;
    BindingList onBeginDrag;
    BindingList onDrag;
    BindingList onEndDrag;
    BindingList onPointerEnter;
    BindingList onPointerExit;

    void handlePointer(PointerEventKind kind, const PointerEvent& e) override;
    static void describe(Schema<PointerArea>& s);

private:
    std::set<int> pressedBy_;  // pointers down on the area and not up yet
};

}  // namespace sky
