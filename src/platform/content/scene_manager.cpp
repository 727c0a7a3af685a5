#include "platform/content/scene_manager.h"

#include <stdexcept>
#include <string>

#include "platform/content/clone.h"
#include "platform/content/content_loader.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace em {

namespace {
SceneManager* g_current = nullptr;
}

SceneManager::SceneManager(const ContentDatabase& content) : content_(&content) {
    previous_ = g_current;
    g_current = this;
}

SceneManager::~SceneManager() {
    if (g_current == this) g_current = previous_;
}

SceneManager& SceneManager::Current() {
    if (!g_current) throw std::logic_error("No scene manager exists: create an em::SceneManager");
    return *g_current;
}

bool SceneManager::Exists() {
    return g_current != nullptr;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!content_->SceneAt(buildIndex)) {
        Log::Error("LoadScene: no scene at build index " + std::to_string(buildIndex) + " (" +
                   std::to_string(SceneCount()) + " scenes)");
        return;
    }
    pending_ = buildIndex;
}

void SceneManager::LoadScene(std::string_view name) {
    const int index = content_->SceneIndex(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named '" + std::string(name) + "'");
        return;
    }
    pending_ = index;
}

void SceneManager::ReloadActiveScene() {
    LoadScene(ActiveSceneIndex());
}

void SceneManager::ApplyPendingLoad() {
    if (pending_ < 0) return;
    const int index = pending_;
    pending_ = -1;  // cleared first: wake hooks of the new scene may ask for another load
    LoadSceneNow(index);
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    const ContentScene* scene = content_->SceneAt(buildIndex);
    if (!scene) {
        Log::Error("LoadSceneNow: no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    // The engine replaces the scene, this fills it; its colliders then join physics at once,
    // so the new scene's first step costs what every step costs.
    Runtime::Current().replaceScene(scene->name, buildIndex, [&](Scene& active) {
        // All roots as one set: references between top-level objects land in the new copies.
        detail::CloneResult clones = detail::CloneTrees(scene->roots, active, nullptr);
        detail::ActivateClones(clones);
    });
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const int index = content_->SceneIndex(name);
    if (index < 0) {
        Log::Error("LoadSceneNow: no scene named '" + std::string(name) + "'");
        return false;
    }
    return LoadSceneNow(index);
}

int SceneManager::ActiveSceneIndex() const {
    return ActiveScene().BuildIndex();
}

int SceneManager::SceneCount() const {
    return content_->SceneCount();
}

}  // namespace em
