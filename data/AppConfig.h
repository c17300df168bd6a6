#pragma once
// The installation configuration (assets/config/gomoku.json): server addresses, protocol
// versions, the payload key, web hosts, advert ids and switch, links, the leaderboard id.
// The built-in file (bin/assets/config/gomoku.json) is read first, then a copy in the data
// folder (<data folder>/config/gomoku.json) over it: each value it holds wins. Values that
// neither holds keep the development defaults below.
#include <array>
#include <string>

struct AppConfig {
    std::string liveServer = "ws://127.0.0.1:8765/gomoku";
    std::string debugServer = "ws://127.0.0.1:8765/gomoku";
    bool isDebug = true;
    std::string payloadKey;  // 16 characters; only in the configuration file
    std::string clientVersion = "1.0.0.1";
    std::string protocolVersion = "1.0.0.1";
    std::string webServiceHost = "http://127.0.0.1:8765";
    std::string graphHost = "http://127.0.0.1:8765/graph";
    // A PEM file of extra certificate authorities trusted for wss and https beside the
    // system's (a private server's own CA); empty for none.
    std::string caFile;

    bool adsEnabled = true;
    std::string androidAppId, androidBannerId, androidInterstitialId;
    std::string iosAppId, iosBannerId, iosInterstitialId;
    std::array<std::string, 4> testDevices;

    // Per platform: 0 Android, 1 iOS, 2 macOS.
    std::array<std::string, 3> rateLink, moreLink, promoLinkA, promoLinkB, promoLinkC;
    std::string fanPage;
    std::string leaderboardId;

    // The server address in use (debug or live).
    const std::string& ServerAddress() const { return isDebug ? debugServer : liveServer; }

    // The configuration of this run, read on first use.
    static const AppConfig& Get();
    // Reads the file at `path` over the defaults; false (and one log line) when it is
    // missing or not JSON, leaving `out` at what it was.
    static bool ReadFile(const std::string& path, AppConfig& out);
    // Where the data folder's copy is looked for.
    static std::string LocalFile();
    // Replaces the configuration of this run (tests), or forgets it so the next Get() reads
    // the file again (nullptr).
    static void Override(const AppConfig* config);
};
