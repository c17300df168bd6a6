#pragma once
// Whole-file writes that a crash or kill cannot tear: the bytes go to "<path>.tmp", are
// flushed to disk, and the temporary file is then renamed over the target. A reader sees
// either the previous file or the new one, never a mix. One process writes a path at a time.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Returns an empty string on success, or what went wrong.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes);
// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace platform
