#pragma once
// Shared by the tests that open a GL window.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace em {

/// Mesa's software driver leaks one small block from a one-time initialiser, and is unloaded
/// at exit, which leaves LeakSanitizer no module name to match. Call after creating a window:
/// it keeps the driver loaded so the suppression for "_dri.so" (gl_backend_test.cpp) applies
/// to the driver's leaks and nobody else's.
inline void PinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (std::strstr(info->dlpi_name, "_dri.so")) {
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace em
