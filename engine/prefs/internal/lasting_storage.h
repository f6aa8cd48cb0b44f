#pragma once
// Where the save folder's files last beyond the run. On a desktop the file system keeps them; in
// the browser the save folder is a copy in memory that the page writes to the browser's storage
// (IndexedDB) after each save. The build compiles one of lasting_storage_desktop.cpp and
// lasting_storage_browser.cpp.

namespace sky::internal {

/// After a save reached the save folder: hands the folder on to lasting storage, not waited for.
void keepSavedFiles();
/// False while lasting storage refuses the save folder (the browser's storage refused or failed).
bool savedFilesKept();

}  // namespace sky::internal
