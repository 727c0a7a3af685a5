#pragma once
// Scene loading: replaces the active scene with a fresh copy of a scene's prototypes.
//
// A load asked for during a frame (LoadScene, ReloadActiveScene) happens at the end of that
// frame, when the frame loop calls ApplyPendingLoad: the old scene's objects are destroyed
// (disable and destroy hooks run), the new ones are copied in and wake and enable in tree order.
// Data assets are not part of any scene and keep their state across loads.
//
// One manager exists at a time while the game runs; SceneManager::Current() reaches it.

#include <string_view>

namespace em {

class ContentDatabase;

class SceneManager {
  public:
    /// Loads from `content`, which must outlive the manager. Becomes Current().
    explicit SceneManager(const ContentDatabase& content);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The live manager; throws logic_error when none exists.
    static SceneManager& Current();
    static bool Exists();

    // Loads at the end of the frame ---------------------------------------------------------
    /// Asks for the scene at a build index (position in project.json); the last ask wins.
    /// An unknown index is logged and ignored.
    void LoadScene(int buildIndex);
    /// The same by scene name.
    void LoadScene(std::string_view name);
    /// Asks for a fresh copy of the active scene.
    void ReloadActiveScene();
    /// Whether a load is waiting for the end of the frame.
    bool HasPendingLoad() const { return pending_ >= 0; }
    /// Carries out the waiting load, if any. The frame loop calls this after deferred destroys.
    void ApplyPendingLoad();

    // Loads now -----------------------------------------------------------------------------
    /// Loads at once (start-up, tests); false, logged, for an unknown scene.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(std::string_view name);

    /// Build index of the active scene; -1 when it did not come from the content.
    int ActiveSceneIndex() const;
    int SceneCount() const;

  private:
    const ContentDatabase* content_;
    int pending_ = -1;
    SceneManager* previous_ = nullptr;
};

}  // namespace em
