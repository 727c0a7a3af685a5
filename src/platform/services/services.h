#pragma once
// Small process-wide services the game reports to; in headless runs they record into the trace.
//
// Haptics ............ haptics.h     Haptics::Light / Medium / Heavy / Success, HapticKind,
//                                    SetDeviceHook (the window layer's rumble)
// Analytics .......... analytics.h   DefaultAnalytics::LevelStarted(levelId) / LevelCompleted /
//                                    LevelFailed / GameplayStarted / MainMenuLoaded,
//                                    SetOutputFolder (analytics.jsonl, appended)

#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
