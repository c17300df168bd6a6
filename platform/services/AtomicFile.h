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

// The whole file, or why it could not be read: error is the errno of the failure, ENOENT
// when there is no file at all (as opposed to one that exists and cannot be read).
struct FileContents {
    std::optional<std::string> bytes;
    int error = 0;
};
FileContents ReadFileContents(const std::string& path);

}  // namespace platform
