#pragma once
// A person of the city as they look and move: the humanoid mesh of their kind (humanoid.h) in
// their clothes' colours, on a skeleton of bone objects made under this object, moved by an
// Animator with the idle, walk, run, fall, strike, shoot and sit clips.
//
// build() (when it starts, unless called since the fields last changed) makes the skeleton and the
// renderer and sets up the Animator on this object (adding one when there is none). A bone object
// the scene already has (named as the bone, under its parent bone) and a MeshRenderer on this
// object are taken rather than made, so that a prefab can hang its own parts from the bones and
// name them; build() sets the bones' rest poses either way. The Animator's states:
// Idle, Walk and Run by the speed the person moves over the ground ("Speed", measured every frame
// from where the object goes, with a little hysteresis between them); Walk and Run play as fast as
// that speed over their stride ("WalkPace", "RunPace"), so the planted foot does not slide; the
// trigger "Attack" (an AIController's hit) plays Strike, or Shoot for a person who `shoots`;
// "isDead" falls and stays down until it is cleared; "Sitting" sits. Poses blend over a quarter of a second. The bones
// move nothing but the picture, so the Animator poses them on demand (animator.h) until code asks
// for one (bone()).
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "kits/character/humanoid.h"

namespace sky {

class Animator;
class MeshRenderer;

class PersonModel : public Component {
public:
    HumanoidKind kind = HumanoidKind::Man;
    Color shirt{0.8f, 0.3f, 0.25f, 1};
    Color trousers{0.2f, 0.22f, 0.3f, 1};
    Color skin{0.95f, 0.8f, 0.65f, 1};
    /// An attack is a shot rather than a punch.
    bool shoots = false;
    /// Sits down (on a bench, in a seat) while set.
    bool sitting = false;

    /// Makes (or takes) the skeleton and the renderer, and the Animator's states anew.
    void build();
    /// For code that reads or turns the bones after the animation stage through its own references
    /// (a pose laid over the clips): the bones are posed in the stage every frame from now on.
    void poseEveryFrame();
    /// The bone object of a humanoid bone name, or nullptr (after build()); posed every frame from then on.
    SceneObject* bone(const std::string& name) const;
    /// Metres per second over the ground in the last frame.
    float speed() const { return speed_; }
    MeshRenderer* renderer() const;

    void onStart() override;
    void onFrame() override;

    static void describe(Schema<PersonModel>& s);

private:
    bool built_ = false;
    bool posedEveryFrame_ = false;
    HumanoidKind builtKind_ = HumanoidKind::Man;
    std::vector<Ref<SceneObject>> bones_;
    Ref<MeshRenderer> renderer_;
    Ref<Animator> animator_;
    bool tracked_ = false;
    Vec3 last_{0};
    float speed_ = 0;
};

}  // namespace sky
