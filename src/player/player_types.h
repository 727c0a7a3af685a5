#pragma once
// Registers the player's classes for content.

namespace em {

void RegisterPlayerTypes();

}  // namespace em
