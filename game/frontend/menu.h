#pragma once
// Shared by the front end's menus (the splash, the main menu, the level selection and the
// settings panel).
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

/// The T on `object` (a dialog's animation player, a button's image). Throws MissingReference
/// naming the object when it has none, so broken content is one logged error line.
template <class T>
T& componentOn(const sky::SceneObject& object, const char* what) {
    T* component = object.get<T>();
    if (component == nullptr) throw sky::MissingReference(object.path() + " has no " + what);
    return *component;
}

}  // namespace skyrook
