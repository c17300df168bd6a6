#pragma once

#include <optional>
#include <string>

namespace GomokuServer {

// A text request on the game socket, such as "leaderboard?type=7".
struct TextRequest {
    std::optional<int> rankingDays;  // 7, 30 or 365 for a ranking request
    std::string error;               // why it cannot be served, otherwise
};

// The client's keep-alive text; it gets no reply.
bool IsKeepAlive(const std::string& text);
TextRequest ParseTextRequest(const std::string& text);
// {"error": message}: a JSON object, so never mistaken for Base64 by the client.
std::string ErrorReply(const std::string& message);

}  // namespace GomokuServer
