/*
 * Keeps one process-wide pointer to the installed Runtime and resolves the active scene and the
 * preference store through it; asking while nothing is installed throws logic_error rather than
 * following a null pointer.
 */
#include "platform/core/runtime.h"

#include <stdexcept>
#include <string>

#include "platform/core/current_instance.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"

namespace em {

namespace {
Runtime* g_runtime = nullptr;
}

Runtime& Runtime::Current() {
    if (!g_runtime) throw std::logic_error("No engine exists: create an em::Engine first");
    return *g_runtime;
}

bool Runtime::Exists() {
    return g_runtime != nullptr;
}

// Ownership stays with the caller. Installing the returned pointer again afterwards brings back
// the outer engine; passing null leaves none.
Runtime* Runtime::Install(Runtime* runtime) {
    Runtime* previous = g_runtime;
    g_runtime = runtime;
    return previous;
}

void ThrowNoCurrentInstance(const char* facade) {
    throw std::logic_error(std::string(facade) +
                           " used while no engine exists: create an em::Engine first");
}

Scene& ActiveScene() {
    return *Runtime::Current().scene;
}

PreferenceStore& Prefs::Store() {
    return *Runtime::Current().preferences;
}

}  // namespace em
