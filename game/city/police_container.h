#pragma once
// Police dispatch: the officers still in play, and the call that sends the one nearest to the hero.
// A call is accepted at most once every 2 s (the lock-out); the nearest officer is alerted unless
// it already is, and ties go to the officer earlier in the list.
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace skyrook {

class PoliceMan;

class PoliceContainer : public sky::Component {
public:
    /// The hero; distances are measured from its world position.
    sky::Ref<sky::SceneObject> tpsControler;
    /// The officers still in play, in the scene's order.
    std::vector<sky::Ref<PoliceMan>> policeMen;
    /// True for 2 s after an accepted call.
    bool isCalled = false;
    /// List position of the officer chosen by the last accepted call.
    int selectedPolice_Index = 0;

    void onStart() override;

    /// Gives every officer its list position as `indexNumber`.
    void AssignPoliceMan_AIndex();
    /// Calls the police for a hurt civilian: alerts the officer nearest to the hero, unless locked
    /// out.
    void FindNearestPoliceMan();
    /// The same call, the star it lights lit for `why`.
    void call(std::string_view why);
    /// The lock-out: 2 s later, calls are accepted again.
    sky::Routine FalseCalled();
    /// Takes the officer whose `indexNumber` is `y` out of the list; the others keep their numbers.
    void Remove_PoliceMan_FromList(int y);

    static void describe(sky::Schema<PoliceContainer>& s);
};

}  // namespace skyrook
