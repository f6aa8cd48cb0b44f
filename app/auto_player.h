#pragma once
// The automatic player: plays levels by the hero's own controls, reading the world as a player
// reads the screen. It is driven once after every frame of a headless run.
//
// In the menu it clicks Play, the level's tile and Start; in a level it confirms the objective,
// then for each "car"-tagged object of the level's content (through the registry,
// GameManager::_Instence) it turns the view with the look axes until the laser points at the car,
// walks closer with the movement axes while the car is out of reach, and holds the laser button
// until the finish point has counted the car; on the result screen it takes the next level. It
// finds everything anew each frame, so it plays wherever the level sites stand.
//
// It flies (auto_flight.h) when walking will not do: when the car is far off, when it stands on
// another level of height than the hero (a roof, the street below one), when a walk makes no
// headway, or when the car in reach stays out of the beam's sight (a wall, a fence, a building in
// the way). A flight ends on a spot near the car from which the car is in plain sight: on the
// car's level, in front of it or to a side (the beam shoves a car backwards, towards its finish
// point), nearest the hero first. On foot again, the hero aims and shoots as before.
//
// It keeps trying: a plan that counts no car in 20 s on foot is given up, and the hero takes off
// from wherever he is (perched on a wall's top, say) to another standing spot, a different one at
// each retry; a gangster the view cannot be brought onto (too steep below him, too close) is left
// alone for a while instead of being aimed at for ever.
//
// A live-wired gate's breaker (PowerBreaker) is dealt with before the cars: the hero walks up to it
// and sets off his ground shock.
//
// A car getting away that the laser does not stop (a kidnapper's, with the girl inside) is chased
// at the wheel (auto_drive.h): the hero takes the car parked nearest him, rams it, and gets out to
// push it in.
//
// One line per level goes to stdout: "level N: completed in S s" or "level N: failed ... after S s",
// with the number of flights and drives when there were any ("level N: completed in S s, 2 flights,
// 1 drive").
#include <string>

#include "app/auto_drive.h"
#include "app/auto_flight.h"  // and the engine's classes the player works with
#include "app/hero_controls.h"

namespace skyrook {

class AutoPlayer {
public:
    /// Plays levels `first` to `last` in a row; a level that takes more than `levelSeconds` of play
    /// fails.
    AutoPlayer(sky::Engine& engine, int first, int last, double levelSeconds = 240);

    /// After every frame: looks at the world and works the controls for the next one.
    void afterFrame();
    bool finished() const { return finished_; }
    /// True when every level was completed.
    bool allCompleted() const { return finished_ && completed_ == last_ - first_ + 1; }
    int completed() const { return completed_; }
    /// Flights flown so far, in every level.
    int flights() const { return flight_.flights(); }
    /// Vehicles driven so far, in every level.
    int drives() const { return drive_.drives(); }

private:
    bool click(const std::string& path);
    void inMenu();
    void inLevel();
    void playLevel();
    /// Flies when walking to `car` will not do; true while flying.
    bool flyIfNeeded(sky::HeroController& hero, sky::SceneObject& car);
    /// Turns the view onto `car` (or a gangster) and holds the laser on it, walking closer first
    /// while it is farther than `reach`.
    void aimAndShoot(sky::SceneObject& hero, sky::SceneObject& car, float reach);
    /// Walks up to `breaker` and sets off the ground shock there.
    void blast(sky::SceneObject& hero, sky::SceneObject& breaker);
    void setLaser(bool on);
    void stopControls();
    void finishLevel(bool completed, const std::string& why);

    sky::Engine& engine_;
    HeroControls controls_;
    AutoFlight flight_;
    AutoDrive drive_;
    int first_, last_, level_;
    double levelSeconds_;
    double levelStartedAt_ = -1;  // real time at which the current level's scene opened
    double playStartedAt_ = -1;   // real time at which the current level's objective was confirmed
    double nextClickAt_ = 0;      // menu clicks keep half a second apart, as a person's do
    double laserSince_ = -1;      // real time the laser button went down, or -1
    double aimingSince_ = -1;     // real time since which the view turns onto the car with the laser off, or -1
    const sky::SceneObject* ignoredThreat_ = nullptr;  // a gangster out of the view's reach, left alone
    double ignoredUntil_ = 0;     // until this real time
    double approachUntil_ = 0;    // after a miss, walk closer until this time
    double headwayCheckAt_ = -1;  // while walking: when the headway is next judged, or -1
    float headwayFrom_ = 0;       // the distance to the car at the last judgement
    double hiddenSince_ = -1;     // real time since which the car in reach is out of the beam's sight, or -1
    bool stuck_ = false;          // walking will not do: the last walk made no headway, or the car stays hidden
    bool retry_ = false;          // the plan is given up: take off from wherever the hero is, to another spot
    double progressAt_ = -1;      // real time at which the level's count of cars last went down
    size_t carsLeft_ = 0;         // the level's cars still to count at that time
    int retries_ = 0;             // plans given up in this level: each flight after one goes to another spot
    int flightsBefore_ = 0;       // flights before the current level
    int drivesBefore_ = 0;        // drives before the current level
    bool levelChosen_ = false;    // the level's tile was clicked in the level selection
    bool onResult_ = false;       // a level ended: its result screen leads on to the next
    bool awaitingResult_ = false;  // the last level is completed: its result screen is still to pay
    bool finished_ = false;
    int completed_ = 0;
};

}  // namespace skyrook
