#pragma once
// The page's address as the command line: "?scene=Game&bot=good&seed=3&mute=1" becomes
// "--scene Game --bot good --seed 3 --mute", so a link starts the same run the program would.

#include <string>
#include <string_view>
#include <vector>

namespace em::app {

/// Where the page keeps the player's progress (the browser's IndexedDB, mounted by the page).
inline constexpr const char* kBrowserSaveDir = "/save";

/// The arguments a page address's query asks for, in its order, or an error naming the part
/// that is wrong. Keys are the long options without their dashes; a flag is on for "", "1",
/// "true" or "on" and left out for "0", "false" or "off". Two keys have a page meaning of their
/// own: trace=console writes the trace lines to the console (one line each), and save=1 keeps an
/// autopilot or chosen-level run's progress in the player's store instead of a fresh one. Keys
/// the page cannot offer (files of the machine: input, record, screenshot, content, save-dir)
/// are refused. headless=1 fast-forwards the page's run (drawing only its last frame). Percent
/// escapes and '+' decode as in a form.
std::vector<std::string> ArgumentsFromQuery(std::string_view query, std::string* error);

}  // namespace em::app
