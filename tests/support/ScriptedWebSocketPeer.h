#pragma once
// A WebSocket server on 127.0.0.1 that a test drives one step at a time, to check how a
// client reacts to what a real server (or a broken one) does. Plain std C++ here; Beast
// lives in the .cpp only.
//
//   test_support::ScriptedWebSocketPeer peer;            // or peer({.tls = true})
//   auto ws = platform::WebSocketClient::Create(peer.Url("/gomoku"));
//   ws->ConnectAsync();
//   ASSERT_TRUE(peer.WaitForConnection());
//   peer.SendText("hello");
//   auto got = peer.NextMessage();                         // what the client sent
//   peer.Close("bye");
//
// The actions (Send*, Close, Drop, ...) act on the latest connection, run on the peer's own
// thread one after another, and return once done (false when there is no open connection
// or the step did not finish within TIMEOUT). Every wait is bounded; the destructor closes
// every connection and stops the thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class ScriptedWebSocketPeer {
public:
    static constexpr std::chrono::milliseconds TIMEOUT{5000};

    struct Options {
        // wss with a throw-away self-signed certificate for 127.0.0.1 and localhost;
        // CaFile() names its PEM for the client's extra CA file.
        bool tls = false;
        // Accept TCP connections but never answer the upgrade (a server that hangs).
        bool holdUpgrade = false;
    };

    struct Message {
        bool binary = false;
        std::vector<std::uint8_t> data;
        int connection = 0;  // 1 for the first connection, 2 for the second, ...

        std::string Text() const { return std::string(data.begin(), data.end()); }
    };

    ScriptedWebSocketPeer();
    explicit ScriptedWebSocketPeer(Options options);
    ~ScriptedWebSocketPeer();
    ScriptedWebSocketPeer(const ScriptedWebSocketPeer&) = delete;
    ScriptedWebSocketPeer& operator=(const ScriptedWebSocketPeer&) = delete;

    std::uint16_t Port() const;
    // "ws://127.0.0.1:PORT/path" (wss:// with tls); host may be "localhost".
    std::string Url(const std::string& path = "/", const std::string& host = "127.0.0.1") const;
    // PEM of the self-signed certificate (tls only; removed by the destructor).
    std::string CaFile() const;

    // Waits until the n-th connection finished its upgrade (TCP only with holdUpgrade).
    bool WaitForConnection(int n = 1, std::chrono::milliseconds timeout = TIMEOUT);
    int ConnectionCount() const;
    // The request target and the sub-protocols the client asked for, of the latest upgrade.
    std::string LastTarget() const;
    std::string LastSubProtocols() const;

    // The next message the client sent (any connection, in order), or nothing on time-out.
    std::optional<Message> NextMessage(std::chrono::milliseconds timeout = TIMEOUT);
    // How many messages wait to be taken by NextMessage.
    std::size_t PendingMessages() const;
    // Pongs the client sent (answers to SendPing), and pings it sent (keep-alive).
    int PongsReceived() const;
    bool WaitForPongs(int n, std::chrono::milliseconds timeout = TIMEOUT);
    int PingsReceived() const;

    // Waits until the latest connection ended (the client closed, reset or was dropped).
    bool WaitForDisconnect(std::chrono::milliseconds timeout = TIMEOUT);
    // Whether the client ended the latest connection with a close frame, and its reason.
    bool ClientSentClose() const;
    std::string ClientCloseReason() const;

    bool SendBinary(std::vector<std::uint8_t> bytes);
    bool SendText(std::string text);
    bool SendPing(std::string payload = {});
    // A WebSocket close frame (normal closure) with this reason; the peer then waits for
    // the client's answer.
    bool Close(std::string reason = {});
    // Closes the TCP connection without a close frame.
    bool Drop();
    // Resets the TCP connection (RST) without a close frame.
    bool Reset();
    // A binary frame header promising 200 payload bytes, 20 of them, then a TCP close.
    bool SendPartialFrameAndClose();
    // One binary message of n bytes (to cross the client's size limit).
    bool SendOversized(std::size_t n);
    // Stops reading the latest connection and leaves it open: the client's messages and
    // pings go unanswered, as from a peer that is gone without a word. The peer no longer
    // notices the client's close either.
    bool Freeze();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace test_support
