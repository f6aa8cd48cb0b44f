#pragma once
// Every key the game keeps in the key-value store, in one place. All values are int32.

namespace skyrook::SaveKeys {

inline constexpr const char* initialvalue = "initialvalue";      // first-run defaults written
inline constexpr const char* cash = "cash";                      // the player's cash
inline constexpr const char* unlocklevel = "unlocklevel";        // highest unlocked level
inline constexpr const char* rateus = "rateus";                  // rate-us counter
inline constexpr const char* playerfirsttime = "playerfirsttime";  // tutorial hint finished

}  // namespace skyrook::SaveKeys
