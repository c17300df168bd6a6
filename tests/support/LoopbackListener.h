#pragma once
// The listening socket of a test peer: 127.0.0.1 on a port the system picks.
#include <utility>

#include <boost/asio/ip/tcp.hpp>

namespace test_support {

inline void ListenOnLoopback(boost::asio::ip::tcp::acceptor& acceptor) {
    boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
}

}  // namespace test_support
