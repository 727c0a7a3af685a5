/*
 * Passes each milestone straight on to DefaultAnalytics, keeping no state and checking nothing, so
 * repeated or out-of-order calls are forwarded as they come.
 */
#include "flow/event_handler.h"

#include "platform/content/reflection.h"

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

void EventHandler::Reflect(TypeBuilder<EventHandler>& t) {
    // The names are given as text, so renaming a method leaves the name it is registered under
    // unchanged until the string is edited too.
    t.Operation("Event_LevelStarted", &EventHandler::Event_LevelStarted)
        .Operation("Event_LevelCompleted", &EventHandler::Event_LevelCompleted)
        .Operation("Event_LevelFailed", &EventHandler::Event_LevelFailed)
        .Operation("Event_GameplayStarted", &EventHandler::Event_GameplayStarted)
        .Operation("Event_MainMenuLoaded", &EventHandler::Event_MainMenuLoaded);
}

}  // namespace em
