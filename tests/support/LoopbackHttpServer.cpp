// Plain Asio (no Beast): the server writes its answers by hand so that it can also write
// broken ones.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackListener.h"

#include "tests/support/SelfSignedCertificate.h"

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace test_support {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

constexpr std::size_t REQUEST_HEAD_MAX = 64 * 1024;
constexpr std::size_t STREAM_CHUNK_BYTES = 64 * 1024;

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

struct LoopbackHttpServer::Impl {
    struct Connection;

    Options options;
    std::optional<ssl::context> tls;
    std::optional<CaFileOnDisk> caFile;
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Route> routes;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> lastHeads;
    int total = 0;
    // Touched on the server's thread only.
    std::vector<std::shared_ptr<Connection>> open;
    std::thread thread;

    struct Connection : std::enable_shared_from_this<Connection> {
        Impl& server;
        // Plain connections use only its TCP layer.
        ssl::stream<tcp::socket> stream;
        tcp::socket& socket;
        asio::streambuf input{REQUEST_HEAD_MAX};
        asio::steady_timer timer;
        Route route;
        std::string head;
        std::vector<char> chunk;
        std::size_t left = 0;

        Connection(Impl& server, tcp::socket s, ssl::context& context)
            : server(server),
              stream(std::move(s), context),
              socket(stream.next_layer()),
              timer(socket.get_executor()) {}

        bool Secure() const { return server.tls.has_value(); }

        template <class Handler>
        void ReadHead(Handler handler) {
            if (Secure())
                asio::async_read_until(stream, input, "\r\n\r\n", std::move(handler));
            else
                asio::async_read_until(socket, input, "\r\n\r\n", std::move(handler));
        }

        template <class Buffer, class Handler>
        void Write(Buffer buffer, Handler handler) {
            if (Secure())
                asio::async_write(stream, buffer, std::move(handler));
            else
                asio::async_write(socket, buffer, std::move(handler));
        }

        void Start() {
            auto readHead = [self = shared_from_this()] {
                self->ReadHead([self](error_code ec, std::size_t n) { self->OnHead(ec, n); });
            };
            if (!Secure()) return readHead();
            stream.async_handshake(ssl::stream_base::server,
                                   [self = shared_from_this(), readHead](error_code ec) {
                                       if (ec) return self->Finish();
                                       readHead();
                                   });
        }

        void OnHead(error_code ec, std::size_t n) {
            if (ec) return Finish();
            std::string requestHead(asio::buffers_begin(input.data()), asio::buffers_begin(input.data()) + n);
            std::string target;
            auto firstSpace = requestHead.find(' ');
            if (firstSpace != std::string::npos) {
                auto secondSpace = requestHead.find(' ', firstSpace + 1);
                target = requestHead.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            }
            route = server.Count(target, requestHead);
            if (route.closeWithoutAnswer) return Finish();
            if (route.neverAnswer) return;  // held in `open` until the server ends
            if (route.delay.count() > 0) {
                timer.expires_after(route.delay);
                timer.async_wait([self = shared_from_this()](error_code ec) {
                    if (!ec) self->Answer();
                });
                return;
            }
            Answer();
        }

        void Answer() {
            std::size_t bodyBytes = route.streamedBytes ? route.streamedBytes : route.body.size();
            std::size_t declared = std::max(route.declaredLength, bodyBytes);
            head = "HTTP/1.1 " + std::to_string(route.status) + " " + ReasonPhrase(route.status) + "\r\n";
            head += "Content-Type: " + route.contentType + "\r\n";
            if (route.sendContentLength) head += "Content-Length: " + std::to_string(declared) + "\r\n";
            for (const auto& [name, value] : route.headers) head += name + ": " + value + "\r\n";
            head += "Connection: close\r\n\r\n";
            if (!route.streamedBytes) head += route.body;
            Write(asio::buffer(head), [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec || !self->route.streamedBytes) return self->Finish();
                self->left = self->route.streamedBytes;
                self->chunk.assign(STREAM_CHUNK_BYTES, 'g');
                self->WriteChunk();
            });
        }

        void WriteChunk() {
            if (left == 0) return Finish();
            std::size_t n = std::min(left, chunk.size());
            Write(asio::buffer(chunk.data(), n), [self = shared_from_this()](error_code ec, std::size_t n) {
                if (ec) return self->Finish();
                self->left -= n;
                self->WriteChunk();
            });
        }

        void Finish() {
            error_code ignored;
            socket.shutdown(tcp::socket::shutdown_send, ignored);
            socket.close(ignored);
        }
    };

    // Plain connections need a context too (their stream is built the same way); it stays unused.
    ssl::context plainContext{ssl::context::tls_server};

    explicit Impl(Options o) : options(o) {
        if (options.tls) SetUpTls();
        ListenOnLoopback(acceptor);
        DoAccept();
        thread = std::thread([this] { ioc.run(); });
    }

    ~Impl() {
        std::promise<void> closed;
        asio::post(ioc, [this, &closed] {
            error_code ec;
            acceptor.close(ec);
            for (auto& connection : open) {
                connection->timer.cancel();
                connection->socket.close(ec);
            }
            closed.set_value();
        });
        closed.get_future().wait_for(std::chrono::seconds(5));
        ioc.stop();
        thread.join();
        open.clear();
        caFile.reset();
    }

    void SetUpTls() {
        SelfSignedCertificate certificate = SelfSignedCertificate::Generate();
        tls.emplace(ssl::context::tls_server);
        tls->use_certificate_chain(asio::buffer(certificate.certificatePem));
        tls->use_private_key(asio::buffer(certificate.privateKeyPem), ssl::context::pem);
        caFile.emplace(certificate, "gomoku-http");
    }

    void DoAccept() {
        acceptor.async_accept(ioc, [this](error_code ec, tcp::socket socket) {
            if (ec) return;
            auto connection =
                std::make_shared<Connection>(*this, std::move(socket), tls ? *tls : plainContext);
            // Finished connections are dropped here, so a long test keeps few of them.
            std::erase_if(open, [](const auto& c) { return !c->socket.is_open(); });
            open.push_back(connection);
            connection->Start();
            DoAccept();
        });
    }

    Route Count(const std::string& target, const std::string& requestHead) {
        std::lock_guard lock(mutex);
        ++counts[target];
        lastHeads[target] = requestHead;
        ++total;
        changed.notify_all();
        auto it = routes.find(target);
        if (it == routes.end()) it = routes.find(target.substr(0, target.find('?')));
        if (it != routes.end()) return it->second;
        Route missing;
        missing.status = 404;
        missing.body = "not found";
        return missing;
    }
};

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Options{}) {}
LoopbackHttpServer::LoopbackHttpServer(Options options) : impl(std::make_unique<Impl>(options)) {}
LoopbackHttpServer::~LoopbackHttpServer() = default;

std::uint16_t LoopbackHttpServer::Port() const {
    return impl->acceptor.local_endpoint().port();
}

std::string LoopbackHttpServer::Url(const std::string& target, const std::string& host) const {
    return std::string(impl->tls ? "https://" : "http://") + host + ":" + std::to_string(Port()) + target;
}

std::string LoopbackHttpServer::CaFile() const {
    return impl->caFile ? impl->caFile->Path() : std::string();
}

void LoopbackHttpServer::SetRoute(const std::string& target, Route route) {
    std::lock_guard lock(impl->mutex);
    impl->routes[target] = std::move(route);
}

int LoopbackHttpServer::RequestCount(const std::string& target) const {
    std::lock_guard lock(impl->mutex);
    auto it = impl->counts.find(target);
    return it == impl->counts.end() ? 0 : it->second;
}

int LoopbackHttpServer::TotalRequests() const {
    std::lock_guard lock(impl->mutex);
    return impl->total;
}

bool LoopbackHttpServer::WaitForRequests(int n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl->mutex);
    return impl->changed.wait_for(lock, timeout, [&] { return impl->total >= n; });
}

std::string LoopbackHttpServer::LastRequestHead(const std::string& target) const {
    std::lock_guard lock(impl->mutex);
    auto it = impl->lastHeads.find(target);
    return it == impl->lastHeads.end() ? std::string() : it->second;
}

}  // namespace test_support
