#include "data/AppConfig.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/services/Application.h"

namespace {

constexpr const char* CONFIG_FILE = "config/gomoku.json";

std::unique_ptr<AppConfig>& Current() {
    static std::unique_ptr<AppConfig> config;
    return config;
}

void Read(const nlohmann::json& j, const char* key, std::string& out) {
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
}
void Read(const nlohmann::json& j, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
}
template <size_t N>
void Read(const nlohmann::json& j, const char* key, std::array<std::string, N>& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_array()) {
        for (size_t i = 0; i < N && i < it->size(); ++i)
            if ((*it)[i].is_string()) out[i] = (*it)[i].get<std::string>();
    } else if (it->is_object() && N == 3) {
        // Links may also be written per platform by name.
        const char* names[] = {"android", "ios", "macos"};
        for (size_t i = 0; i < 3; ++i) Read(*it, names[i], out[i]);
    }
}

}  // namespace

bool AppConfig::ReadFile(const std::string& path, AppConfig& out) {
    std::ifstream in(path);
    if (!in) {
        platform::Debug::LogWarning("configuration: cannot read " + path +
                                    "; using the development defaults");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        platform::Debug::LogWarning("configuration: " + path +
                                    " is not a JSON object; using the development defaults");
        return false;
    }
    AppConfig c = out;
    Read(j, "LiveServer", c.liveServer);
    Read(j, "DebugServer", c.debugServer);
    Read(j, "IsDebug", c.isDebug);
    Read(j, "payloadKey", c.payloadKey);
    Read(j, "clientVersion", c.clientVersion);
    Read(j, "protocolVersion", c.protocolVersion);
    Read(j, "webServiceHost", c.webServiceHost);
    Read(j, "graphHost", c.graphHost);
    Read(j, "caFile", c.caFile);
    Read(j, "adsEnabled", c.adsEnabled);
    if (auto ads = j.find("admob"); ads != j.end() && ads->is_object()) {
        if (auto a = ads->find("android"); a != ads->end() && a->is_object()) {
            Read(*a, "appId", c.androidAppId);
            Read(*a, "bannerId", c.androidBannerId);
            Read(*a, "interstitalId", c.androidInterstitialId);
        }
        if (auto a = ads->find("iOS"); a != ads->end() && a->is_object()) {
            Read(*a, "appId", c.iosAppId);
            Read(*a, "bannerId", c.iosBannerId);
            Read(*a, "interstitalId", c.iosInterstitialId);
        }
        Read(*ads, "testDevices", c.testDevices);
    }
    if (auto links = j.find("links"); links != j.end() && links->is_object()) {
        Read(*links, "rate", c.rateLink);
        Read(*links, "more", c.moreLink);
        Read(*links, "promoA", c.promoLinkA);
        Read(*links, "promoB", c.promoLinkB);
        Read(*links, "promoC", c.promoLinkC);
        Read(*links, "fanPage", c.fanPage);
    }
    Read(j, "leaderboardId", c.leaderboardId);
    out = std::move(c);
    return true;
}

std::string AppConfig::LocalFile() {
    return (std::filesystem::path(platform::Application::PersistentDataPath()) / CONFIG_FILE).string();
}

const AppConfig& AppConfig::Get() {
    auto& config = Current();
    if (!config) {
        config = std::make_unique<AppConfig>();
        std::string builtIn = platform::Resources::AssetPath(CONFIG_FILE);
        if (builtIn.empty())
            platform::Debug::LogWarning(
                "configuration: no built-in config/gomoku.json; using the development defaults");
        else
            ReadFile(builtIn, *config);
        // The data folder's copy is read over it: its values win, the rest stays.
        std::error_code ec;
        if (std::filesystem::exists(LocalFile(), ec)) ReadFile(LocalFile(), *config);
    }
    return *config;
}

void AppConfig::Override(const AppConfig* config) {
    Current() = config ? std::make_unique<AppConfig>(*config) : nullptr;
}
