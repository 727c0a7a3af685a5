#pragma once
// Blackboards: data assets that list other data assets to load at start-up, and the bootstrap
// that loads them before the first scene's components wake.

#include <vector>

#include "foundations/scriptable_data.h"

namespace em {

template <class T>
class TypeBuilder;

/// A list of data assets loaded by the start-up bootstrap.
class Blackboard : public DataAsset {
  public:
    static void Reflect(TypeBuilder<Blackboard>& t);
    /// Authored, in order; entries may be null (skipped).
    std::vector<ScriptableData<>*> dataKeys;
};

class BlackboardBootstrap {
  public:
    /// Calls Load() on every live entry of every loaded Blackboard, in list order, blackboard
    /// by blackboard (in name order, as AssetRegistry lists them). Run once after the content
    /// has loaded and before the first scene loads.
    static void Initialization();
};

/// Start-up of the data bank, in order: clears the parameterless event registry
/// (EventProvider<>::Initialise), then runs the blackboard bootstrap. Call after the content
/// has loaded and before the first scene loads.
void InitialiseDataBank();

}  // namespace em
