#include "platform/core/runtime.h"

#include <stdexcept>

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

Runtime* Runtime::Install(Runtime* runtime) {
    Runtime* previous = g_runtime;
    g_runtime = runtime;
    return previous;
}

Scene& ActiveScene() {
    return *Runtime::Current().scene;
}

PreferenceStore& Prefs::Store() {
    return *Runtime::Current().preferences;
}

}  // namespace em
