#include "flow/event_handler.h"

#include "platform/services/analytics.h"

namespace em {

void EventHandler::Event_LevelStarted(int id) {
    DefaultAnalytics::LevelStarted(id);
}
void EventHandler::Event_LevelCompleted() {
    DefaultAnalytics::LevelCompleted();
}
void EventHandler::Event_LevelFailed() {
    DefaultAnalytics::LevelFailed();
}
void EventHandler::Event_GameplayStarted() {
    DefaultAnalytics::GameplayStarted();
}
void EventHandler::Event_MainMenuLoaded() {
    DefaultAnalytics::MainMenuLoaded();
}

}  // namespace em
