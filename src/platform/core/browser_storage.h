#pragma once
// Saved files in a browser: the page keeps the save folder in IndexedDB, loaded into memory
// before the game starts (web/index.html mounts it). After a file there is complete and in
// place, the whole folder is copied back in one IndexedDB transaction, so a tab closed during a
// save keeps the previous copy whole. On the desktop there is nothing to do.

namespace em {

/// Starts copying the save folder to the browser's storage; a copy asked for while one is
/// running follows it. Returns at once; does nothing outside a browser.
void PersistSavedFiles();

}  // namespace em
