/*
 * Drives a chassis on ray-cast wheels with Bullet's btRaycastVehicle. Setters only store the
 * controls; onPhysicsStep copies them and the tuning fields into the wheels, lets Bullet cast rays
 * through SolidGroundRaycaster and push the chassis, then corrects its roll. The Bullet vehicle in
 * Impl is tied to one btRigidBody: it is built on the first step with a usable chassis, rebuilt
 * when that body changes and dropped when there is none. onLateFrame poses the visuals from the
 * wheel state of the last update.
 */
#include "engine/physics/vehicle_body.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/internal/physics_internals.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sky {
namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Where a ray from `from` to `to` enters a box of `half` extents centred at `pose`, as a fraction
// of the ray, with the entry face's normal; a ray that starts inside does not hit. Exact, unlike
// Bullet's iterative ray test, which lands decimetres off on a large ground box.
bool rayEntersBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
                  btScalar& fraction, btVector3& normal) {
    // In the box's own space its faces lie square to the axes, so each axis can be clipped alone;
    // a rigid transform keeps fractions along the ray unchanged.
    const btTransform inverse = pose.inverse();
    const btVector3 a = inverse * from, d = inverse * to - a;
    // The ray is inside the box between enter and leave, which start as the whole ray and shrink
    // axis by axis. From y = 1 to y = -1 against a half height of 0.5 at the origin, the y axis
    // gives 0.25 and 0.75, so the hit is at 0.25 with the normal pointing up.
    btScalar enter = 0, leave = 1;
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces would divide by about zero; it misses outright or
        // leaves the range as it was.
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        // Strictly greater than the initial 0, so a face behind the start or exactly at it does
        // not count as an entry.
        if (t0 > enter) {
            enter = t0;
            face = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (face < 0) return false;  // starts inside
    btVector3 local(0, 0, 0);
    local[face] = d[face] > 0 ? -1 : 1;
    fraction = enter;
    normal = pose.getBasis() * local;
    return true;
}

// Wheel rays see solid things other than the chassis: triggers and the vehicle's own body are
// passed through, so a handle volume or the driver's seat never holds a wheel up. The broad phase
// names the candidates; boxes are then met exactly, other shapes by Bullet's ray test.
class SolidGroundRaycaster : public btVehicleRaycaster {
public:
    SolidGroundRaycaster(btCollisionWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Candidates : btCollisionWorld::RayResultCallback {
            // Collects instead of testing: returning false for each object keeps Bullet's own
            // narrow ray test from running. found is mutable because this override is const.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o != self && o->hasContactResponse()) found.push_back(o);
                return false;
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
            const btCollisionObject* self = nullptr;
            mutable std::vector<const btCollisionObject*> found;
        } candidates;
        candidates.self = &chassis_;
        world_.rayTest(from, to, candidates);

        Hit best;
        for (const btCollisionObject* o : candidates.found) test(from, to, *o, *o->getCollisionShape(), o->getWorldTransform(), best);
        if (best.object == nullptr) return nullptr;
        result.m_hitPointInWorld = from.lerp(to, best.fraction);
        result.m_hitNormalInWorld = best.normal.normalized();
        result.m_distFraction = best.fraction;
        // btRaycastVehicle wants a rigid body to push against; static ground has a fixed one.
        if (const btRigidBody* body = btRigidBody::upcast(best.object)) return const_cast<btRigidBody*>(body);
        return &btTypedConstraint::getFixedBody();
    }

private:
    struct Hit {
        const btCollisionObject* object = nullptr;
        btScalar fraction = 1;
        btVector3 normal{0, 1, 0};
    };

    // Keeps the nearest hit in best over all candidates. Compounds recurse with the child's pose
    // multiplied onto the parent's, while o stays the outer object, so castRay gets the whole body
    // to push against.
    void test(const btVector3& from, const btVector3& to, const btCollisionObject& o, const btCollisionShape& shape,
              const btTransform& pose, Hit& best) const {
        if (const auto* compound = dynamic_cast<const btCompoundShape*>(&shape)) {
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                test(from, to, o, *compound->getChildShape(i), pose * compound->getChildTransform(i), best);
            return;
        }
        btScalar fraction = 1;
        btVector3 normal;
        if (const auto* box = dynamic_cast<const btBoxShape*>(&shape)) {
            if (!rayEntersBox(from, to, pose, box->getHalfExtentsWithMargin(), fraction, normal)) return;
        } else {
            btCollisionWorld::ClosestRayResultCallback single(from, to);
            btTransform a, b;
            a.setIdentity();
            b.setIdentity();
            a.setOrigin(from);
            b.setOrigin(to);
            btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(&o), &shape, pose, single);
            if (!single.hasHit()) return;
            fraction = single.m_closestHitFraction;
            normal = single.m_hitNormalWorld;
        }
        // best starts at fraction 1, so a hit exactly at the ray's end is ignored.
        if (fraction < best.fraction) best = {&o, fraction, normal};
    }

    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
};

// A missing key succeeds and leaves out at its default; false means a wrong type or a value that
// is not finite. out may be overwritten by then, so the caller must discard it.
bool readFloat(const Json& j, const char* key, float& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) return false;
    out = j[key].get<float>();
    return std::isfinite(out);
}

bool readBool(const Json& j, const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return false;
    out = j[key].get<bool>();
    return true;
}

}  // namespace

bool FieldCodec<VehicleWheel>::read(const Json& j, VehicleWheel& out, FieldReader& r) {
    if (!j.is_object()) {
        r.fail(expected);
        return false;
    }
    // Unknown keys are refused, so a misspelt setting fails to load instead of silently keeping
    // its default.
    for (const auto& [key, value] : j.items())
        if (key != "connection" && key != "radius" && key != "steered" && key != "driven" && key != "visual") {
            r.fail(std::string(expected) + " (\"" + key + "\" is not a wheel setting)");
            return false;
        }
    // Filled aside and moved to out at the end, so a failed read leaves out untouched.
    VehicleWheel w;
    if (j.contains("connection") && !FieldCodec<Vec3>::read(j["connection"], w.connection, r)) return false;
    if (!readFloat(j, "radius", w.radius) || !(w.radius > 0) || !readBool(j, "steered", w.steered) ||
        !readBool(j, "driven", w.driven)) {
        r.fail(std::string(expected) + " with a radius above 0");
        return false;
    }
    if (j.contains("visual") && !FieldCodec<Ref<SceneObject>>::read(j["visual"], w.visual, r)) return false;
    out = std::move(w);
    return true;
}

struct VehicleBody::Impl {
    btRigidBody* chassis = nullptr;  // the body the vehicle was made for; only compared, never followed stale
    std::unique_ptr<SolidGroundRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;

    // The vehicle holds a raw pointer to the raycaster, so it goes first; the member order gives
    // the same sequence on destruction.
    void drop() {
        vehicle.reset();
        raycaster.reset();
        chassis = nullptr;
    }
};

VehicleBody::VehicleBody() : impl_(std::make_unique<Impl>()) {}
VehicleBody::~VehicleBody() = default;

void VehicleBody::setEngineForce(float newtons) { engineForce_ = newtons; }
void VehicleBody::setBrake(float newtons) { brake_ = std::max(0.0f, newtons); }
// Adds to the general brake on unsteered wheels. With a brake of 600, a rear brake of 300 and a
// step of 0.02 s, steered wheels get an impulse of 12 and the others 18.
void VehicleBody::setRearBrake(float newtons) { rearBrake_ = std::max(0.0f, newtons); }
void VehicleBody::setSteering(float degrees) { steering_ = degrees; }
void VehicleBody::setLean(float degrees) { lean_ = degrees; }

float VehicleBody::forwardSpeed() const {
    const RigidBody* body = object().get<RigidBody>();
    if (body == nullptr) return 0;
    return glm::dot(body->velocity(), object().rotation() * axis::forward);
}

bool VehicleBody::simulating() const { return impl_->vehicle != nullptr; }

int VehicleBody::wheelsOnGround() const {
    if (!impl_->vehicle) return 0;
    int n = 0;
    for (int i = 0; i < impl_->vehicle->getNumWheels(); ++i)
        if (impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
    return n;
}

void VehicleBody::onPhysicsStep() {
    PhysicsWorld* world = PhysicsInternals::currentWorld();
    const RigidBody* body = object().get<RigidBody>();
    btRigidBody* chassis = world != nullptr && body != nullptr && body->active() ? PhysicsInternals::bodyOf(*world, *body)
                                                                                : nullptr;
    if (chassis == nullptr || body->isKinematic) {
        impl_->drop();
        return;
    }
    const float step = Time::fixedStep;
    if (chassis != impl_->chassis) {
        // First step, or the body was made anew (disabled and enabled again).
        impl_->drop();
        btDiscreteDynamicsWorld& dynamics = PhysicsInternals::dynamicsWorld(*world);
        impl_->raycaster = std::make_unique<SolidGroundRaycaster>(dynamics, *chassis);
        impl_->vehicle = std::make_unique<btRaycastVehicle>(impl_->tuning, chassis, impl_->raycaster.get());
        impl_->vehicle->setCoordinateSystem(0, 1, 2);
        impl_->chassis = chassis;
        // connection, radius and suspensionRestLength enter Bullet just here, so a later change
        // waits for the next rebuild; the settings copied in the loop below act from the next
        // step.
        for (const VehicleWheel& w : wheels)
            impl_->vehicle->addWheel(toBt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                     w.radius, impl_->tuning, w.steered);
    }
    btRaycastVehicle& v = *impl_->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        btWheelInfo& info = v.getWheelInfo(i);
        const VehicleWheel& w = wheels[i];
        info.m_suspensionStiffness = suspensionStiffness;
        info.m_wheelsDampingRelaxation = suspensionDamping;
        info.m_wheelsDampingCompression = suspensionCompression;
        info.m_frictionSlip = grip;
        info.m_rollInfluence = rollInfluence;
        // Bullet counts this one in centimetres: 0.25 m becomes 25.
        info.m_maxSuspensionTravelCm = suspensionTravel * 100;
        info.m_maxSuspensionForce = 1e6f;
        info.m_engineForce = w.driven ? engineForce_ : 0;
        // The vehicle takes brakes as an impulse per step.
        info.m_brake = (brake_ + (w.steered ? 0 : rearBrake_)) * step;
        info.m_steering = w.steered ? steering_ * kDegToRad : 0;
    }
    // A vehicle at rest sleeps with its chassis (its wheels keep their last contact) until it is
    // touched or driven: a parked car casts no rays.
    if (chassis->getActivationState() == ISLAND_SLEEPING) {
        // Brake, steering or lean alone do not wake a sleeping chassis; an engine force of either
        // sign does.
        if (engineForce_ == 0) return;
        chassis->activate(true);
    }
    // Called by hand, as the vehicle is not added to the world as an action. Running before the
    // upright keeper, it lets the angular velocity read there include the wheels' impulses.
    v.updateVehicle(step);

    if (uprightStiffness > 0) {
        // Turn the up axis towards the world's up leaned about the forward axis; only the roll
        // about the forward axis is corrected, so pitch and yaw stay the wheels' business.
        const btMatrix3x3& basis = chassis->getWorldTransform().getBasis();
        const Vec3 up = toVec(basis.getColumn(1));
        const Vec3 forward = toVec(basis.getColumn(2));
        Vec3 right = glm::cross(axis::up, forward);
        // right shrinks towards zero as the chassis points straight up or down, where roll has no
        // reference and normalizing would break down, so the step ends uncorrected.
        if (glm::length(right) < 1e-3f) return;
        right = glm::normalize(right);
        const float lean = lean_ * kDegToRad;
        const Vec3 wanted = axis::up * std::cos(lean) + right * std::sin(lean);
        // The cross product points along the axis that turns up into wanted, with the sine of the
        // angle as its length. For an upright, level chassis and a lean of 30 degrees, rollError
        // is -0.5: leaning right is a negative turn about forward.
        const Vec3 error = glm::cross(up, wanted);
        const Vec3 spin = toVec(chassis->getAngularVelocity());
        const float rollError = glm::dot(error, forward);
        const float rollRate = glm::dot(spin, forward);
        // A damped spring gives an angular acceleration, and the step makes it a change of speed,
        // whatever the chassis' inertia. Stiffness 40, no damping, rollError -0.5 and a step of
        // 0.02 s give -0.4 radians per second.
        const float change = (uprightStiffness * rollError - uprightDamping * rollRate) * step;
        chassis->setAngularVelocity(toBt(spin + forward * change));
    }
}

void VehicleBody::onLateFrame() {
    if (!impl_->vehicle) return;
    btRaycastVehicle& v = *impl_->vehicle;
    // wheels is a public list that may be shorter than the vehicle's by now, so both counts bound
    // the index.
    for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(wheels.size()); ++i) {
        SceneObject* visual = wheels[i].visual.tryGet();
        if (visual == nullptr) continue;
        const btWheelInfo& info = v.getWheelInfo(i);
        const float length = info.m_raycastInfo.m_isInContact ? info.m_raycastInfo.m_suspensionLength
                                                               : suspensionRestLength;
        visual->setLocalPosition(wheels[i].connection + Vec3(0, -length, 0));
        // The spin applies first, about the axle, then the steering about up; swapped, a steered
        // wheel would wobble as it rolls. Bullet's angles are radians and m_rotation accumulates,
        // so fmod keeps it within one turn: 370 degrees becomes 10.
        visual->setLocalRotation(angleAxis(info.m_steering / kDegToRad, axis::up) *
                                 angleAxis(std::fmod(info.m_rotation / kDegToRad, 360.0f), axis::right));
    }
}

void VehicleBody::onDisable() { impl_->drop(); }

void VehicleBody::describe(Schema<VehicleBody>& s) {
    // Just the wheels and the tuning are listed; the controls are runtime state and start at 0.
    s.field("wheels", &VehicleBody::wheels)
        .field("suspensionRestLength", &VehicleBody::suspensionRestLength)
        .field("suspensionTravel", &VehicleBody::suspensionTravel)
        .field("suspensionStiffness", &VehicleBody::suspensionStiffness)
        .field("suspensionDamping", &VehicleBody::suspensionDamping)
        .field("suspensionCompression", &VehicleBody::suspensionCompression)
        .field("grip", &VehicleBody::grip)
        .field("rollInfluence", &VehicleBody::rollInfluence)
        .field("uprightStiffness", &VehicleBody::uprightStiffness)
        .field("uprightDamping", &VehicleBody::uprightDamping);
}

}  // namespace sky
