#include "kits/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"

namespace sky {

void EngineSound::describe(Schema<EngineSound>& s) {
    s.field("engine", &EngineSound::engine)
        .field("tyres", &EngineSound::tyres)
        .field("idlePitch", &EngineSound::idlePitch)
        .field("topPitch", &EngineSound::topPitch)
        .field("topSpeed", &EngineSound::topSpeed)
        .field("drivenVolume", &EngineSound::drivenVolume)
        .field("otherVolume", &EngineSound::otherVolume)
        .field("idleShare", &EngineSound::idleShare)
        .field("screechDeceleration", &EngineSound::screechDeceleration)
        .field("screechSpeed", &EngineSound::screechSpeed);
}

float EngineSound::pitchAt(float kmh) const {
    const float revs = std::clamp(std::abs(kmh) / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
    return idlePitch + (topPitch - idlePitch) * std::sqrt(revs);
}

void EngineSound::onStart() {
    driver_ = object().get<VehicleDriver>();
    controller_ = object().get<VehicleController>();
}

void EngineSound::onFrame() {
    const float dt = Time::delta();
    const Vec3 here = object().position();
    if (dt > 0 && measured_) {
        const float now = glm::length(here - last_) / dt;
        const float before = speed_;
        // A few frames of smoothing: a physics step that lands in one frame and not the next does
        // not make the note flutter.
        const float share = std::min(1.0f, dt * 8);
        speed_ += (now - speed_) * share;
        slowing_ += ((before - speed_) / dt - slowing_) * share;
    }
    last_ = here;
    measured_ = true;
    if (!engine) return;
    const VehicleStatus status = driver_ ? driver_->status : VehicleStatus::EmptyEngineOff;
    if (status == VehicleStatus::EmptyEngineOff) {
        if (engine->isPlaying()) engine->stop();
        return;
    }
    if (!engine->isPlaying() && engine->active()) {
        engine->loop = true;
        engine->play();
    }
    float load = 0;
    if (status == VehicleStatus::PlayerDriven && controller_) {
        load = std::abs(controller_->throttleInput());
    } else if (status == VehicleStatus::AIDriven) {
        load = std::clamp(-slowing_ / 3.0f, 0.0f, 1.0f);  // speeding up works the engine
    }
    const float kmh = speed_ * 3.6f;
    const float level = status == VehicleStatus::PlayerDriven ? drivenVolume : otherVolume;
    // Written as fields, not through setVolume: the mixer takes them up in this frame's audio
    // stage, and the record of requests keeps what the game asked for, not every frame's revs.
    engine->pitch = pitchAt(kmh) * (1 + 0.08f * load);
    engine->volume = std::clamp(level * (idleShare + (1 - idleShare) * std::max(load, 0.5f * kmh / topSpeed)), 0.0f, 1.0f);
    const bool skidding = status == VehicleStatus::PlayerDriven && controller_ && controller_->handbrakeInput() &&
                          kmh > screechSpeed;
    if (tyres && tyres->active() && !tyres->isPlaying() && kmh > screechSpeed &&
        (slowing_ > screechDeceleration || skidding))
        tyres->play();
}

void EngineSound::onDisable() {
    measured_ = false;
    speed_ = slowing_ = 0;
}

}  // namespace sky
