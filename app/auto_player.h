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
// One line per level goes to stdout: "level N: completed in S s" or "level N: failed ... after S s".
#include <string>

namespace sky {
class Engine;
class SceneObject;
}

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

private:
    bool click(const std::string& path);
    void inMenu();
    void inLevel();
    void playLevel();
    void aimAndShoot(sky::SceneObject& hero, sky::SceneObject& car);
    void setLaser(bool on);
    void stopControls();
    void finishLevel(bool completed, const std::string& why);

    sky::Engine& engine_;
    int first_, last_, level_;
    double levelSeconds_;
    double levelStartedAt_ = -1;  // real time at which the current level's scene opened
    double nextClickAt_ = 0;      // menu clicks keep half a second apart, as a person's do
    double laserSince_ = -1;      // real time the laser button went down, or -1
    double approachUntil_ = 0;    // after a miss, walk closer until this time
    std::string lookX_, lookY_, moveX_, moveY_;
    bool levelChosen_ = false;
    bool onResult_ = false;       // a level ended: its result screen leads on to the next    // the level's tile was clicked in the level selection
    bool finished_ = false;
    int completed_ = 0;
};

}  // namespace skyrook
