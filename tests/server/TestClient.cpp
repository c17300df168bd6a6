// The one Beast translation unit of the server tests.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "tests/server/TestClient.h"

#include "net/FrameCodec.h"
#include "online/messages/Catalogue.h"

#include <algorithm>
#include <deque>

namespace GomokuServer::Testing {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
}  // namespace

HttpResult HttpGet(int port, const std::string& target) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), ec);
    if (ec) return {};
    http::request<http::empty_body> req(http::verb::get, target, 11);
    req.set(http::field::host, "127.0.0.1");
    http::write(stream, req, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res, ec);
    if (ec) return {};
    return {int(res.result_int()), std::string(res[http::field::content_type]), res.body()};
}

namespace {

// A TLS connection to the loopback server, handshake done; null on failure.
std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> ConnectTls(asio::io_context& io,
                                                                 asio::ssl::context& tls, int port) {
    auto stream = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io, tls);
    beast::error_code ec;
    auto& tcpStream = beast::get_lowest_layer(*stream);
    tcpStream.expires_after(std::chrono::seconds(5));
    tcpStream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), ec);
    if (!ec) stream->handshake(asio::ssl::stream_base::client, ec);
    return ec ? nullptr : std::move(stream);
}

}  // namespace

HttpResult HttpsGet(int port, const std::string& target) {
    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_verify_mode(asio::ssl::verify_none);
    auto stream = ConnectTls(io, tls, port);
    if (!stream) return {};
    http::request<http::empty_body> req(http::verb::get, target, 11);
    req.set(http::field::host, "127.0.0.1");
    beast::error_code ec;
    http::write(*stream, req, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(*stream, buffer, res, ec);
    if (ec) return {};
    return {int(res.result_int()), std::string(res[http::field::content_type]), res.body()};
}

std::vector<uint8_t> WssRoundTrip(int port, const std::vector<uint8_t>& frame) {
    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_verify_mode(asio::ssl::verify_none);
    auto stream = ConnectTls(io, tls, port);
    if (!stream) return {};
    websocket::stream<beast::ssl_stream<beast::tcp_stream>&> ws(*stream);
    beast::error_code ec;
    ws.handshake("127.0.0.1:" + std::to_string(port), "/gomoku", ec);
    if (ec) return {};
    ws.binary(true);
    ws.write(asio::buffer(frame), ec);
    beast::flat_buffer buffer;
    ws.read(buffer, ec);
    if (ec || ws.got_text()) return {};
    auto data = static_cast<const uint8_t*>(buffer.data().data());
    return std::vector<uint8_t>(data, data + buffer.size());
}

struct TestClient::Impl {
    std::string key;
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    bool reading = false;
    bool closed = false;
    std::string closeReason;
    struct Incoming {
        bool text;
        std::string data;
        std::unique_ptr<Pexa::BaseMessage> message;
    };
    std::deque<Incoming> inbox;

    void StartRead() {
        reading = true;
        ws.async_read(buffer, [this](beast::error_code ec, size_t) {
            reading = false;
            if (ec) {
                closed = true;
                if (ec == websocket::error::closed) closeReason = std::string(ws.reason().reason.c_str());
                return;
            }
            Incoming in{ws.got_text(), beast::buffers_to_string(buffer.data()), nullptr};
            buffer.consume(buffer.size());
            if (!in.text) {
                std::vector<uint8_t> bytes(in.data.begin(), in.data.end());
                in.message = Pexa::DecodeFrame(bytes, Pexa::ClientRegistry(), key).message;
            }
            inbox.push_back(std::move(in));
        });
    }

    // Runs the client until one more message arrived, the connection closed or time ran out.
    bool PumpOne(std::chrono::steady_clock::time_point deadline) {
        if (closed) return false;
        const size_t before = inbox.size();
        if (!reading) StartRead();
        while (inbox.size() == before && !closed) {
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            io.restart();
            io.run_one_for(deadline - now);
        }
        return inbox.size() > before;
    }
};

TestClient::TestClient(std::string key) : impl(std::make_unique<Impl>()) {
    impl->key = std::move(key);
}

TestClient::~TestClient() {
    Close();
}

bool TestClient::Connect(int port, const std::string& path, const std::string& origin) {
    beast::error_code ec;
    auto& tcpStream = beast::get_lowest_layer(impl->ws);
    tcpStream.expires_after(std::chrono::seconds(5));
    tcpStream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), ec);
    if (ec) return false;
    impl->ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
        if (!origin.empty()) req.set(http::field::origin, origin);
    }));
    impl->ws.handshake("127.0.0.1:" + std::to_string(port), path, ec);
    tcpStream.expires_never();
    return !ec;
}

void TestClient::SendBytes(const std::vector<uint8_t>& bytes) {
    beast::error_code ec;
    impl->ws.binary(true);
    impl->ws.write(asio::buffer(bytes), ec);
}

void TestClient::Send(const Pexa::BaseMessage& message) {
    SendBytes(Pexa::EncodeFrame(message, impl->key));
}

void TestClient::SendText(const std::string& text) {
    beast::error_code ec;
    impl->ws.text(true);
    impl->ws.write(asio::buffer(text), ec);
}

void TestClient::SendInFragments(const std::vector<uint8_t>& bytes, size_t fragmentBytes) {
    beast::error_code ec;
    impl->ws.binary(true);
    for (size_t at = 0; at < bytes.size() && !ec; at += fragmentBytes) {
        const size_t n = std::min(fragmentBytes, bytes.size() - at);
        impl->ws.write_some(at + n == bytes.size(), asio::buffer(bytes.data() + at, n), ec);
    }
}

bool TestClient::PingPong(std::chrono::milliseconds timeout) {
    bool pong = false;
    impl->ws.control_callback([&pong](websocket::frame_type kind, beast::string_view payload) {
        if (kind == websocket::frame_type::pong && payload == "are you there") pong = true;
    });
    beast::error_code ec;
    impl->ws.ping("are you there", ec);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ec && !pong && !impl->closed && std::chrono::steady_clock::now() < deadline) {
        if (!impl->reading) impl->StartRead();
        impl->io.restart();
        impl->io.run_one_for(deadline - std::chrono::steady_clock::now());
    }
    impl->ws.control_callback();
    return pong;
}

bool TestClient::CloseCleanly() {
    if (impl->closed) return false;
    beast::error_code ec;
    beast::get_lowest_layer(impl->ws).expires_after(std::chrono::seconds(3));
    if (impl->reading) {
        // The read in flight sees the server's answer; run it to its end.
        impl->ws.async_close(websocket::close_code::normal, [&ec](beast::error_code e) { ec = e; });
        impl->io.restart();
        impl->io.run_for(std::chrono::seconds(3));
    } else {
        impl->ws.close(websocket::close_code::normal, ec);
    }
    impl->closed = true;
    return !ec;
}

void TestClient::Close() {
    if (impl->closed || !impl->ws.is_open()) return;
    beast::error_code ec;
    beast::get_lowest_layer(impl->ws).socket().close(ec);  // an abrupt drop, like a lost phone
    impl->closed = true;
}

std::string TestClient::CloseReason() const {
    return impl->closeReason;
}

int TestClient::LocalPort() const {
    beast::error_code ec;
    auto endpoint = beast::get_lowest_layer(impl->ws).socket().local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

std::unique_ptr<Pexa::BaseMessage> TestClient::ExpectType(const Pexa::MessageDescriptor* type,
                                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t scanned = 0;
    for (;;) {
        for (; scanned < impl->inbox.size(); ++scanned) {
            auto& in = impl->inbox[scanned];
            if (in.message && &in.message->Descriptor() == type) {
                auto m = std::move(in.message);
                impl->inbox.erase(impl->inbox.begin() + long(scanned));
                return m;
            }
        }
        if (!impl->PumpOne(deadline)) return nullptr;
    }
}

std::optional<std::string> TestClient::ExpectText(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t scanned = 0;
    for (;;) {
        for (; scanned < impl->inbox.size(); ++scanned) {
            if (impl->inbox[scanned].text) {
                std::string text = std::move(impl->inbox[scanned].data);
                impl->inbox.erase(impl->inbox.begin() + long(scanned));
                return text;
            }
        }
        if (!impl->PumpOne(deadline)) return std::nullopt;
    }
}

bool TestClient::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl->closed && std::chrono::steady_clock::now() < deadline) impl->PumpOne(deadline);
    return impl->closed;
}

}  // namespace GomokuServer::Testing
