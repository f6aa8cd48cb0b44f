#pragma once
// The game's values and settings that scenario scripts read (`value NAME ...`) and write
// (`set NAME NUMBER`).

namespace skyrook {

/// Names levelNo, isGameStarted, isGamePause, isGameOver, levelComplete, levelFailed, hitCount,
/// timeLeft, isRewardedLoaded, masterVolume, heroX, heroY, heroZ, dishYaw, dishTilt, mapX, mapY and
/// mapZoom for reading, and levelNo for writing.
void addGameScenarioValues();

}  // namespace skyrook
