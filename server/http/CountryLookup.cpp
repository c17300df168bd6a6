#include "server/http/CountryLookup.h"

#include "server/log/Log.h"

#include <arpa/inet.h>

namespace GomokuServer {

bool IsCountryCode(const std::string& code) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

std::optional<uint32_t> CountryLookup::ParseIpv4(const std::string& text) {
    std::string plain = text.rfind("::ffff:", 0) == 0 ? text.substr(7) : text;
    in_addr addr{};
    if (inet_pton(AF_INET, plain.c_str(), &addr) != 1) return std::nullopt;
    return ntohl(addr.s_addr);
}

CountryLookup::CountryLookup(const std::vector<CountryRange>& configured, std::string defaultCountry)
    : defaultCountry(std::move(defaultCountry)) {
    for (const auto& r : configured) {
        auto first = ParseIpv4(r.first), last = ParseIpv4(r.last);
        if (!first || !last || *first > *last || !IsCountryCode(r.country)) {
            LogWarn("country_range_skipped", {{"first", r.first}, {"last", r.last}, {"country", r.country}});
            continue;
        }
        ranges.push_back({*first, *last, r.country});
    }
}

std::string CountryLookup::CountryOf(const std::string& address) const {
    if (auto ip = ParseIpv4(address))
        for (const auto& r : ranges)
            if (*ip >= r.first && *ip <= r.last) return r.country;
    return defaultCountry;
}

}  // namespace GomokuServer
