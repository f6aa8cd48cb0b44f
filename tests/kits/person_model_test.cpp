#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "kits/character/humanoid.h"
#include "kits/character/person_model.h"
#include "kits/kit_components.h"

using namespace sky;

namespace {

constexpr float kFrame = 1.0f / 60;

class PersonWorld : public testing::Test {
protected:
    CapturingLog log;
    Engine engine;

    PersonWorld() {
        registerEngineComponents(ComponentRegistry::global());
        registerKitComponents(ComponentRegistry::global());
    }
    PersonModel& person(HumanoidKind kind = HumanoidKind::Man, bool shoots = false) {
        SceneObject& o = engine.scene().create("Person");
        auto& look = o.add<PersonModel>();
        look.kind = kind;
        look.shoots = shoots;
        look.build();
        return look;
    }
    // Moves the person ahead at `speed` m/s for `seconds`, calling `each` after every frame.
    template <class Each>
    void walk(PersonModel& p, float speed, float seconds, Each each) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
            p.object().setPosition(p.object().position() + Vec3{0, 0, speed * kFrame});
            engine.tick(kFrame);
            each();
        }
    }
    static Vec3 sole(const PersonModel& p, const char* shin) {
        return p.bone(shin)->transformPoint(Vec3{0, -humanoidLegLength() + 0.44f, 0.02f});
    }
};

TEST(HumanoidModels, EveryKindIsOneClosedJointedMeshOnTheSkeleton) {
    for (HumanoidKind kind : {HumanoidKind::Man, HumanoidKind::Woman, HumanoidKind::Officer, HumanoidKind::Gangster}) {
        const auto mesh = humanoidMesh(kind);
        ASSERT_NE(mesh, nullptr);
        int bonesUsed[kHumanoidBones] = {};
        for (const ModelVertex& v : mesh->vertices) {
            ASSERT_GE(v.bone, 0);
            ASSERT_LT(v.bone, kHumanoidBones);
            ++bonesUsed[static_cast<int>(v.bone)];
        }
        for (int b = 0; b < kHumanoidBones; ++b) EXPECT_GT(bonesUsed[b], 0) << kHumanoidBoneNames[b] << " has no part";
        EXPECT_EQ(humanoidMesh(kind), mesh) << "one mesh per kind, shared";
    }
}

// Walking and running at any pace, the planted foot stays put: it moves over the ground at under
// a tenth of the person's speed while it carries them.
TEST_F(PersonWorld, ThePlantedFootStaysPutAtEveryWalkingAndRunningSpeed) {
    const struct {
        float speed;
        const char* state;
    } cases[] = {{0.9f, "Walk"}, {1.3f, "Walk"}, {1.9f, "Walk"}, {3.0f, "Run"}, {4.5f, "Run"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " m/s");
        PersonModel& p = person();
        walk(p, c.speed, 1.0f, [] {});  // into the gait, past the blend
        auto& animator = *p.object().get<Animator>();
        EXPECT_EQ(animator.currentState(), c.state);
        Vec3 left = sole(p, "LeftLowerLeg"), right = sole(p, "RightLowerLeg");
        float slid = 0, carried = 0;
        int planted = 0;
        int wasDown = -1;  // the foot on the ground in the frame before: 0 left, 1 right, -1 none
        walk(p, c.speed, 2.0f, [&] {
            const Vec3 l = sole(p, "LeftLowerLeg"), r = sole(p, "RightLowerLeg");
            // The lower foot, on the ground, carries the person; from the second frame it is down.
            const int down = std::min(l.y, r.y) < 0.03f ? (l.y < r.y ? 0 : 1) : -1;
            if (down >= 0 && down == wasDown) {
                const Vec3 now = down == 0 ? l : r, before = down == 0 ? left : right;
                slid += std::hypot(now.x - before.x, now.z - before.z);
                carried += c.speed * kFrame;
                ++planted;
            }
            wasDown = down;
            left = l;
            right = r;
        });
        EXPECT_GT(planted, 30);
        EXPECT_LT(slid, 0.1f * carried) << "the foot slid " << slid << " m while carrying " << carried << " m";
        p.object().destroy();
        engine.tick(kFrame);
    }
}

// The states follow what the person does; poses blend over instead of jumping.
TEST_F(PersonWorld, TheClipFollowsWhatThePersonDoesAndBlendsIntoTheNext) {
    PersonModel& officer = person(HumanoidKind::Officer, true);
    PersonModel& fighter = person(HumanoidKind::Gangster, false);
    auto& a = *officer.object().get<Animator>();
    auto& b = *fighter.object().get<Animator>();
    engine.tick(kFrame);
    EXPECT_EQ(a.currentState(), "Idle");

    // From a walk into a run: the thigh turns by no more than a few degrees a frame.
    walk(officer, 1.3f, 1.0f, [] {});
    ASSERT_EQ(a.currentState(), "Walk");
    Quat thigh = officer.bone("LeftUpperLeg")->localRotation();
    float worst = 0;
    walk(officer, 4.0f, 0.5f, [&] {
        const Quat now = officer.bone("LeftUpperLeg")->localRotation();
        worst = std::max(worst, glm::degrees(glm::angle(glm::inverse(thigh) * now)));
        thigh = now;
    });
    EXPECT_EQ(a.currentState(), "Run");
    EXPECT_LT(worst, 12.0f);
    walk(officer, 0, 0.5f, [] {});
    EXPECT_EQ(a.currentState(), "Idle");

    // An attack: the officer shoots, the fighter punches; both stand again after it.
    a.setTrigger("Attack");
    b.setTrigger("Attack");
    engine.tick(kFrame);
    EXPECT_EQ(a.currentState(), "Shoot");
    EXPECT_EQ(b.currentState(), "Strike");
    for (int i = 0; i < 70; ++i) engine.tick(kFrame);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_EQ(b.currentState(), "Idle");

    // Sitting, then down for good: the hips go to the seat, then to the ground.
    fighter.sitting = true;
    for (int i = 0; i < 60; ++i) engine.tick(kFrame);
    EXPECT_EQ(b.currentState(), "Sit");
    EXPECT_NEAR(fighter.bone("Hips")->localPosition().y, 0.52f, 0.01f);
    b.setBool("isDead", true);
    for (int i = 0; i < 90; ++i) engine.tick(kFrame);
    EXPECT_EQ(b.currentState(), "Fall");
    EXPECT_LT(fighter.bone("Hips")->position().y, 0.2f);
    EXPECT_LT(fighter.bone("Head")->position().y, 0.3f) << "lying down";
}

// The people's bones are posed only when something needs them, and then exactly as if they had been
// posed every frame: a person left on demand and one whose bones are read every frame go through
// the same moves, and at each look the two skeletons agree bit for bit.
TEST_F(PersonWorld, BonesPosedOnDemandEndAsIfPosedEveryFrame) {
    PersonModel& watched = person(HumanoidKind::Officer, true);
    PersonModel& lazy = person(HumanoidKind::Officer, true);
    watched.bone("Hips");  // read from now on: posed every frame
    auto& a = *watched.object().get<Animator>();
    auto& b = *lazy.object().get<Animator>();
    // Every bone's local place and turn under `root`, in tree order, as raw floats.
    const auto skeleton = [](const SceneObject& root) {
        std::vector<float> out;
        const auto add = [&](const auto& self, const SceneObject& o) -> void {
            for (const SceneObject* bone : o.children()) {
                const Vec3 p = bone->localPosition();
                const Quat r = bone->localRotation();
                out.insert(out.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
                self(self, *bone);
            }
        };
        add(add, root);
        return out;
    };
    const auto sameBits = [](const std::vector<float>& x, const std::vector<float>& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
    };
    const auto both = [&](auto move) {
        move(watched, a);
        move(lazy, b);
    };
    const auto frames = [&](float speed, int n) {
        for (int i = 0; i < n; ++i) {
            both([&](PersonModel& p, Animator&) { p.object().translate({0, 0, speed * kFrame}); });
            engine.tick(kFrame);
        }
    };
    const struct {
        const char* what;
        std::function<void()> moves;
    } steps[] = {
        {"standing", [&] { frames(0, 20); }},
        {"walking, blended from the idle", [&] { frames(1.3f, 10); }},
        {"running, blended from the walk", [&] { frames(4.0f, 40); }},
        {"stopping", [&] { frames(0, 5); }},
        {"shooting", [&] {
             both([](PersonModel&, Animator& x) { x.setTrigger("Attack"); });
             frames(0, 8);
         }},
        {"a jump to a state the frame after a move", [&] {
             frames(1.3f, 1);
             both([](PersonModel&, Animator& x) { x.play("Run", 0, 0.3f); });
             frames(4.0f, 3);
         }},
        {"hidden in the middle of a blend, then shown", [&] {
             frames(0, 3);
             both([](PersonModel& p, Animator&) { p.object().setShown(false); });
             frames(0, 10);
             both([](PersonModel& p, Animator&) { p.object().setShown(true); });
             frames(0, 4);
         }},
        {"sitting", [&] {
             both([](PersonModel& p, Animator&) { p.sitting = true; });
             frames(0, 30);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.moves();
        const bool waited = !sameBits(skeleton(watched.object()), skeleton(lazy.object()));
        Animator::poseWaiting();
        EXPECT_TRUE(waited) << "the pose waits until it is needed";
        EXPECT_TRUE(sameBits(skeleton(watched.object()), skeleton(lazy.object())));
    }
    // Asking for a bone poses it every frame again.
    lazy.bone("Hips");
    frames(0, 2);
    EXPECT_TRUE(sameBits(skeleton(watched.object()), skeleton(lazy.object())));
}

}  // namespace
