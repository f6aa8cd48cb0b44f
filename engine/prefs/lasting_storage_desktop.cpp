#include "engine/prefs/internal/lasting_storage.h"

// The file system keeps what a save wrote once its transaction is committed.
namespace sky::internal {

void keepSavedFiles() {}

bool savedFilesKept() { return true; }

}  // namespace sky::internal
