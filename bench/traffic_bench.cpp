// Half an hour of the city's traffic round the hero, for the longest wait of any car: the gameplay
// scene's level 1, the level's gangsters away, the hero held 60 m over a downtown crossing (out of
// everyone's way, so that the ring keeps the streets round it at their busiest) for 30 minutes of
// game time at 1/15 s frames. Reported: the longest any traffic car stood still without a break
// (`worstWait`, seconds: never more than 20), how many cars stood longer than 20 s, and the
// passages over stop lines. The time is that of the whole half hour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scenes.h"
#include "game/city/city_traffic.h"
#include "game/city/traffic_route.h"
#include "game/game_runtime.h"
#include "game/outcome/countdown.h"
#include "game/play/game_play_script.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/citygen/city_builder.h"


namespace {

constexpr float kFrameTime = 1.0f / 15;

// A sidewalk corner of the downtown block nearest to the middle of downtown.
sky::Vec3 downtownCorner(const sky::CityLayout& city) {
    const auto& districts = city.description.districts;
    for (size_t d = 0; d < districts.size(); ++d) {
        if (districts[d].name != "Downtown") continue;
        const sky::Vec2 middle = districts[d].area.center();
        const sky::CityBlock* best = nullptr;
        for (const sky::CityBlock& b : city.blocks)
            if (b.district == static_cast<int>(d) &&
                (best == nullptr || glm::distance(b.area.center(), middle) < glm::distance(best->area.center(), middle)))
                best = &b;
        if (best != nullptr) return {best->area.min.x + 2, 0.15f, best->area.min.y + 2};
    }
    return {};
}

void BM_HalfHourOfTraffic(benchmark::State& state) {
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    if (!sky::loadScene(*engine, sky::planSceneFile(SKYROOK_CONTENT_DIR, "scenes/gameplay.json"), "GamePlay").empty()) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    for (int i = 0; i < 280; ++i) engine->tick(0.1f);  // the intro and the wake-up
    skyrook::registry::gamePlay()->OkButton_OnClick();
    skyrook::registry::countdown()->startTimer(3600);
    for (const auto& enemy : skyrook::registry::gamePlay()->levelEnemies) enemy->hide();
    skyrook::CityTraffic* traffic = nullptr;
    for (const auto& c : engine->scene().components())
        if (auto* t = dynamic_cast<skyrook::CityTraffic*>(c.get())) traffic = t;
    if (traffic == nullptr || traffic->city->layout() == nullptr) {
        state.SkipWithError("no traffic");
        return;
    }
    sky::SceneObject& hero = skyrook::registry::hero()->object();
    const sky::Vec3 above = downtownCorner(*traffic->city->layout()) + sky::Vec3{0, 60, 0};

    float worst = 0;
    int over = 0, passages = 0;
    std::vector<skyrook::TrafficRoute*> cars = traffic->cars();
    std::vector<float> standing(cars.size(), 0);
    std::vector<int> crossing(cars.size(), -1);
    for (auto _ : state) {
        for (int frame = 0; frame < static_cast<int>(30 * 60 / kFrameTime); ++frame) {
            hero.setPosition(above);
            engine->tick(kFrameTime);
            for (size_t i = 0; i < cars.size(); ++i) {
                const skyrook::TrafficRoute& car = *cars[i];
                if (!car.driving()) continue;
                if (car.standing() > 20 && standing[i] <= 20) ++over;
                standing[i] = car.standing();
                worst = std::max(worst, standing[i]);
                if (car.crossing() >= 0 && crossing[i] < 0) ++passages;
                crossing[i] = car.crossing();
            }
        }
    }
    state.counters["worstWait"] = worst;
    state.counters["over20s"] = over;
    state.counters["passages"] = passages;
    state.counters["cars"] = static_cast<double>(cars.size());
}
BENCHMARK(BM_HalfHourOfTraffic)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
