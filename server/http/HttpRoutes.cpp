#include "server/http/HttpRoutes.h"

#include "server/http/FlagPainter.h"
#include "server/metrics/Metrics.h"

namespace GomokuServer {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

std::string QueryValue(const std::string& target, const std::string& name) {
    auto q = target.find('?');
    if (q == std::string::npos) return "";
    std::string query = target.substr(q + 1);
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        auto eq = pair.find('=');
        if (PercentDecode(pair.substr(0, eq)) == name)
            return eq == std::string::npos ? "" : PercentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return "";
}

HttpReply HttpRoutes::Get(const std::string& target, const std::string& remoteAddress) const {
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/hollowmere/getLocale.php")
        return {200, "text/plain; charset=utf-8", countries.CountryOf(remoteAddress)};
    if (path == "/hollowmere/getCountryFlag.php") {
        const std::string code = QueryValue(target, "countryCode");
        if (!IsCountryCode(code))
            return {400, "text/plain; charset=utf-8", "countryCode must be two letters\n"};
        auto png = FlagPng(code);
        return {200, "image/png", std::string(png.begin(), png.end())};
    }
    if (path == "/metrics")
        return {200, "text/plain; version=0.0.4; charset=utf-8", ServerMetrics().Render()};
    if (path == "/healthz") {
        const std::string problem = storageProblem();
        if (problem.empty()) return {200, "text/plain; charset=utf-8", "ok\n"};
        return {503, "text/plain; charset=utf-8", "storage unavailable: " + problem + "\n"};
    }
    return {404, "text/plain; charset=utf-8", "not found\n"};
}

}  // namespace GomokuServer
