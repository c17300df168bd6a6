#pragma once

// Asio only: the Beast sessions stay inside Sessions.cpp.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstdint>
#include <string>

namespace GomokuServer {

struct ServerContext;

// Takes over an accepted connection whose address already holds a slot in the
// limiter (as unfinished handshake `handshake`): reads HTTP requests and
// upgrades to WebSocket when asked. tls is null for plain ws/http.
void StartSession(boost::asio::ip::tcp::socket socket, std::string address, uint64_t handshake,
                  ServerContext& context, boost::asio::ssl::context* tls);

}  // namespace GomokuServer
