#pragma once
// epoch-miner --schema DIR: the JSON Schemas of the game's content files, for text editors.

#include <filesystem>

namespace em::app {

/// Registers the game's types and writes their schemas into `dir`; prints what it wrote.
/// Returns the exit code: 0 written, 3 a file could not be written (said on stderr).
int WriteSchemasCommand(const std::filesystem::path& dir);

}  // namespace em::app
