/*
 * Turns a call for the police into at most one alerted officer: it searches the list for the
 * smallest distance to the hero and passes the reason on to that officer's alert. `isCalled` is
 * the gate between calls, shut by call and opened again by the FalseCalled routine. Officers are
 * removed by `indexNumber`, so the numbers have to be handed out before the first removal.
 */
#include "game/city/police_container.h"

#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/log.h"
#include "game/city/police_man.h"
#include "game/play/star_reason.h"

namespace skyrook {
namespace {

constexpr float lockOutSeconds = 2;

}  // namespace

void PoliceContainer::onStart() { AssignPoliceMan_AIndex(); }

void PoliceContainer::AssignPoliceMan_AIndex() {
    for (std::size_t i = 0; i < policeMen.size(); ++i)
        if (PoliceMan* officer = policeMen[i].tryGet()) officer->indexNumber = static_cast<int>(i);
}

void PoliceContainer::FindNearestPoliceMan() { call(StarReason::civilianHurt); }

void PoliceContainer::call(std::string_view why) {
    sky::Log::info("outter");
    if (isCalled) return;
    sky::Log::info("Inner");
    // The gate shuts before the search, so a call that finds no officer still uses up the
    // lock-out.
    isCalled = true;
    start(FalseCalled());

    const sky::Vec3 hero = tpsControler->position();
    PoliceMan* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < policeMen.size(); ++i) {
        PoliceMan* officer = policeMen[i].tryGet();
        if (officer == nullptr) continue;  // destroyed with its object: nobody to send
        const float d = glm::distance(officer->object().position(), hero);
        if (d < best) {
            nearest = officer;
            best = d;
            // A position in the list as it is now, not an `indexNumber`: once officer 1 of 0, 1, 2
            // is removed, position 1 holds the officer numbered 2.
            selectedPolice_Index = static_cast<int>(i);
        }
    }
    if (nearest == nullptr) return;
    // If this officer is already alerted, his alert returns at once and nobody farther away is
    // sent instead.
    nearest->alert(why);
    sky::Log::info("Next Police Man: " + nearest->object().name());
}

sky::Routine PoliceContainer::FalseCalled() {
    co_await sky::wait(lockOutSeconds);
    isCalled = false;
}

void PoliceContainer::Remove_PoliceMan_FromList(int y) {
    for (auto it = policeMen.begin(); it != policeMen.end(); ++it) {
        PoliceMan* officer = it->tryGet();
        if (officer == nullptr || officer->indexNumber != y) continue;
        sky::Log::info("i: " + std::to_string(y) + "Deleted Police Officer: " + officer->object().name());
        policeMen.erase(it);
        // erase invalidates the iterator, so the loop has to end here.
        return;
    }
}

void PoliceContainer::describe(sky::Schema<PoliceContainer>& s) {
    s.field("tpsControler", &PoliceContainer::tpsControler)
        .field("policeMen", &PoliceContainer::policeMen)
        .field("isCalled", &PoliceContainer::isCalled)
        .field("selectedPolice_Index", &PoliceContainer::selectedPolice_Index)
        .op("AssignPoliceMan_AIndex", &PoliceContainer::AssignPoliceMan_AIndex)
        .op("FindNearestPoliceMan", &PoliceContainer::FindNearestPoliceMan)
        .op("Remove_PoliceMan_FromList", &PoliceContainer::Remove_PoliceMan_FromList);
}

}  // namespace skyrook
