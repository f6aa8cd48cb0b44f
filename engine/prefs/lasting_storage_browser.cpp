#include <emscripten.h>

#include "engine/prefs/internal/lasting_storage.h"

namespace {

// The page (web/page.js) mounts the save folder on IndexedDB and says how its last write went.
// Under node there is no page: the save folder is the real file system's.
EM_JS(void, writeSaveFolder, (), {
    if (Module.saveFolder) Module.saveFolder.write();
});

EM_JS(int, saveFolderRefused, (), {
    return Module.saveFolder && Module.saveFolder.refused ? 1 : 0;
});

}  // namespace

namespace sky::internal {

void keepSavedFiles() { writeSaveFolder(); }

bool savedFilesKept() { return saveFolderRefused() == 0; }

}  // namespace sky::internal
