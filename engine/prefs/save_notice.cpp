/*
 * Shows or clears the save warning by rewriting the Text on the same object from
 * Prefs::progressSaved(), once at creation and then every frame; without a Text, refresh does
 * nothing.
 */
#include "engine/prefs/save_notice.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphics.h"

namespace sky {

void SaveNotice::describe(Schema<SaveNotice>&) {}

void SaveNotice::onCreate() {
    if (object().get<Text>() == nullptr) Log::error("SaveNotice on " + object().path() + ": no Text on this object to show the notice in");
    refresh();
}

void SaveNotice::onFrame() { refresh(); }

void SaveNotice::refresh() {
    if (Text* text = object().get<Text>()) text->text = Prefs::progressSaved() ? "" : kText;
}

}  // namespace sky
