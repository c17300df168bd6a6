#pragma once

#include "server/config/ServerConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GomokuServer {

// Finds a caller's country from the configured IPv4 address ranges.
class CountryLookup {
public:
    // Ranges with an unreadable address or a code that is not two letters are
    // skipped with a warning.
    CountryLookup(const std::vector<CountryRange>& ranges, std::string defaultCountry);

    // Dotted-quad address (an IPv4-mapped IPv6 form is accepted too).
    std::string CountryOf(const std::string& address) const;

    static std::optional<uint32_t> ParseIpv4(const std::string& text);

private:
    struct Range {
        uint32_t first, last;
        std::string country;
    };
    std::vector<Range> ranges;
    std::string defaultCountry;
};

// True for exactly two ASCII letters.
bool IsCountryCode(const std::string& code);

}  // namespace GomokuServer
