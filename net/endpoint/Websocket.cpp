#include "net/endpoint/Websocket.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "data/AppConfig.h"
#include "online/messages/Catalogue.h"
#include "platform/core/Log.h"

namespace Pexa {

namespace {

constexpr size_t KEY_LENGTH = 16;

// "1.0.0.1": four decimal numbers of one byte each.
std::optional<std::array<int, 4>> ParseVersion(std::string_view text) {
    std::array<int, 4> parts{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (p == end || *p != '.') return std::nullopt;
            ++p;
        }
        auto [next, error] = std::from_chars(p, end, parts[i]);
        if (error != std::errc() || next == p || parts[i] < 0 || parts[i] > 255) return std::nullopt;
        p = next;
    }
    if (p != end) return std::nullopt;
    return parts;
}

// Installation problems are reported whatever IsDebug says: they are not traffic.
void ConfigWarning(const std::string& line) {
    platform::Debug::LogWarning("endpoint configuration: " + line);
}

}  // namespace

void Websocket::OnCreate() {
    instance = this;

    const AppConfig& config = AppConfig::Get();
    IsDebug = config.isDebug;
    if (auto live = ServerInfo::Parse(config.liveServer))
        LiveServer = *live;
    else
        ConfigWarning("LiveServer \"" + config.liveServer + "\" is not ws://host:port/path; keeping " +
                      LiveServer.ConnString());
    if (auto debug = ServerInfo::Parse(config.debugServer))
        DebugServer = *debug;
    else
        ConfigWarning("DebugServer \"" + config.debugServer + "\" is not ws://host:port/path; keeping " +
                      DebugServer.ConnString());
    if (auto version = ParseVersion(config.protocolVersion)) {
        MajorVersion = (*version)[0];
        Minor1Version = (*version)[1];
        Minor2Version = (*version)[2];
        Minor3Version = (*version)[3];
    } else {
        ConfigWarning("protocolVersion \"" + config.protocolVersion +
                      "\" is not four numbers 0-255; keeping " + std::to_string(Version()));
    }
    if (config.payloadKey.size() == KEY_LENGTH)
        EncriptKey = config.payloadKey;
    else if (config.payloadKey.empty())
        ConfigWarning("no payloadKey; enciphered messages will not match the server's");
    else
        ConfigWarning("payloadKey has " + std::to_string(config.payloadKey.size()) +
                      " bytes, not 16; not used");

    // The registry must be complete before the first frame can arrive.
    RegisterIncomingMessages();
    connString = (IsDebug ? DebugServer : LiveServer).ConnString();
    SetKey(EncriptKey);

    // Items left by an endpoint of an earlier run in this process belong to no connection.
    Inbox& slots = Slots();
    std::lock_guard lock(slots.lock);
    slots.staticOpen = false;
    slots.staticError.reset();
    slots.staticClose.reset();
    slots.staticMessages.clear();
    slots.staticRestMessages.clear();
    slots.staticRestFailures.clear();
}

// Also for an endpoint destroyed before its Awake (OnDestroy is not called then).
Websocket::~Websocket() {
    if (instance == this) instance = nullptr;
}

void Websocket::OnDestroy() {
    EndPoint::OnDestroy();
    if (instance == this) instance = nullptr;
}

void Websocket::OnClose(const std::string& message) {
    EndPoint::OnClose(message);
}

}  // namespace Pexa
