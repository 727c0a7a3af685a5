#include "platform/core/browser_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Module.persistSaves is the page's (web/index.html): it runs FS.syncfs one at a time.
EM_JS(void, PersistSavedFilesJs, (), {
    if (Module.persistSaves) Module.persistSaves();
});
#endif

namespace em {

void PersistSavedFiles() {
#ifdef __EMSCRIPTEN__
    PersistSavedFilesJs();
#endif
}

}  // namespace em
