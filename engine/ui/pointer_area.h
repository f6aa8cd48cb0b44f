#pragma once
// A plain pointer target whose events call lists of operations set in the scene (the level
// images of the level selection, drag areas). It catches every pointer event, so nothing under it
// receives one.
//
// A press ends with its control: hidden or disabled while pressed, the area runs its pointer-up
// list at once (a held fire button lets go of the beam), and the pointer's later up changes
// nothing more.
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
    void onDisable() override;
    static void describe(Schema<PointerArea>& s);

private:
    std::set<int> pressedBy_;  // pointers down on the area and not up yet
};

}  // namespace sky
