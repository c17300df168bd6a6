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
    // `storageHealthy` answers /healthz (200 or 503) without waiting on the database.
    explicit HttpRoutes(
        const CountryLookup& countries, std::function<bool()> storageHealthy = [] { return true; })
        : countries(countries), storageHealthy(std::move(storageHealthy)) {}

    // target is the request target ("/path?query"); remoteAddress the caller's IP.
    HttpReply Get(const std::string& target, const std::string& remoteAddress) const;

private:
    const CountryLookup& countries;
    std::function<bool()> storageHealthy;
};

// Value of one query parameter, percent-decoded; empty when absent.
std::string QueryValue(const std::string& target, const std::string& name);

}  // namespace GomokuServer
