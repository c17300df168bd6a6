#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GomokuServer {

// PNG flag for a two-letter country code (upper or lower case). Countries
// without a drawing of their own get the neutral flag.
std::vector<uint8_t> FlagPng(const std::string& countryCode);

// True when this country has a drawing of its own.
bool HasOwnFlag(const std::string& countryCode);

}  // namespace GomokuServer
