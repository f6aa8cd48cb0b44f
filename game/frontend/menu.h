#pragma once
// The front end's menus: the splash, the main menu, the level selection and the settings panel.
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

/// Registers "SplashScreen", "MainMenuScript", "LevelSelectionScript" and "SettingScript"; doing it
/// again changes nothing.
void registerMenuComponents(sky::ComponentRegistry& registry);

/// The T on `object` (a dialog's animation player, a button's image). Throws MissingReference
/// naming the object when it has none, so broken content is one logged error line.
template <class T>
T& componentOn(const sky::SceneObject& object, const char* what) {
    T* component = object.get<T>();
    if (component == nullptr) throw sky::MissingReference(object.path() + " has no " + what);
    return *component;
}

}  // namespace skyrook
