#pragma once
// Small text helpers the record readers share: lines of any ending, trimming, whole-number
// fields and names that are safe to show and to store as JSON.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// Lines split at LF, CRLF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text);
std::string_view Trim(std::string_view text);
// The text without a UTF-8 byte order mark.
std::string_view SkipByteOrderMark(std::string_view text);
// A whole number (optional sign, digits only, within int), else nullopt.
std::optional<int> ParseInt(std::string_view text);
// A player's name as a file gave it: valid UTF-8 (stray bytes read as Latin-1), control
// characters as spaces, trimmed, at most MAX_NAME_BYTES.
constexpr size_t MAX_NAME_BYTES = 80;
std::string CleanName(std::string_view raw);
// The text cut to at most maxBytes for a message, with "..." when cut.
std::string Excerpt(std::string_view text, size_t maxBytes = 40);

}  // namespace records
