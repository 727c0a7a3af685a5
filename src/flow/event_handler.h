#pragma once
// Level and menu milestones for the publisher's analytics; editor-wired callbacks call these.

#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class EventHandler : public Singleton<EventHandler> {
  public:
    static void Reflect(TypeBuilder<EventHandler>& t);
    /// A level was loaded; `id` is the 0-based level number.
    void Event_LevelStarted(int id);
    void Event_LevelCompleted();
    void Event_LevelFailed();
    void Event_GameplayStarted();
    void Event_MainMenuLoaded();
};

}  // namespace em
