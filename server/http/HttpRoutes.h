#pragma once

#include "server/http/CountryLookup.h"

#include <functional>
#include <string>

namespace GomokuServer {

struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

// The plain HTTP GET endpoints served beside the WebSocket on the same port.
class HttpRoutes {
public:
    // `storageProblem` answers /healthz without waiting on the database: empty
    // for 200, else the reason given with the 503.
    explicit HttpRoutes(
        const CountryLookup& countries,
        std::function<std::string()> storageProblem = [] { return std::string(); })
        : countries(countries), storageProblem(std::move(storageProblem)) {}

    // target is the request target ("/path?query"); remoteAddress the caller's IP.
    HttpReply Get(const std::string& target, const std::string& remoteAddress) const;

private:
    const CountryLookup& countries;
    std::function<std::string()> storageProblem;
};

// Value of one query parameter, percent-decoded; empty when absent.
std::string QueryValue(const std::string& target, const std::string& name);

}  // namespace GomokuServer
