#include "server/net/TextRequests.h"

#include "server/http/HttpRoutes.h"

#include <nlohmann/json.hpp>

namespace GomokuServer {

bool IsKeepAlive(const std::string& text) {
    return text == "ping";
}

TextRequest ParseTextRequest(const std::string& text) {
    const std::string path = text.substr(0, text.find('?'));
    if (path != "leaderboard" && path != "/leaderboard") return {std::nullopt, "unknown request"};
    const std::string type = QueryValue(
        "?" + (text.find('?') == std::string::npos ? std::string() : text.substr(text.find('?') + 1)),
        "type");
    if (type == "7") return {7, ""};
    if (type == "30") return {30, ""};
    if (type == "365") return {365, ""};
    return {std::nullopt, "type must be 7, 30 or 365"};
}

std::string ErrorReply(const std::string& message) {
    return nlohmann::json({{"error", message}})
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace GomokuServer
