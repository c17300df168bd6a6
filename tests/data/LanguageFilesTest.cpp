// Every language file holds every key that the code and the scenes use, in NFC, with the
// inviter placeholder kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keys used by code: GetStringByKey("k"), Localized("k"), TextKey("k"); plus the game
// scene's own list. A key with arguments counts by its first piece.
std::set<std::string> UsedKeys() {
    std::set<std::string> keys;
    std::regex use(R"((?:GetStringByKey|Localized|TextKey)\(\s*"([A-Za-z0-9_]+))");
    for (const char* folder : {"board", "match", "data", "shell", "services", "scenes", "online"}) {
        fs::path root = fs::path(SOURCE_ROOT) / folder;
        if (!fs::exists(root)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::string text = ReadAll(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it)
                keys.insert((*it)[1]);
        }
    }
    std::ifstream list(fs::path(SOURCE_ROOT) / "scenes/GameSceneKeys.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') keys.insert(line.substr(0, line.find_first_of(" \t\r")));
    return keys;
}

const std::set<std::string> CODE_KEYS = {"connected",
                                         "connecting",
                                         "disconnected",
                                         "do_you_want_to_request_draw",
                                         "do_you_want_to_request_lose",
                                         "do_you_want_to_request_undo",
                                         "do_you_want_to_restart",
                                         "fighting",
                                         "i_agree",
                                         "i_dont_agree",
                                         "i_surrender",
                                         "i_want_an_undo",
                                         "in_review",
                                         "lose_warning",
                                         "match_review",
                                         "message",
                                         "need_update_version",
                                         "no_one_challenge",
                                         "ok_thanks",
                                         "opponent_has_left",
                                         "opponent_request_draw",
                                         "opponent_request_undo",
                                         "play_online",
                                         "server_maintenance",
                                         "signing",
                                         "undo_please",
                                         "we_are_draw",
                                         "who_invite_join_room",
                                         "you",
                                         "you_are_disconnected_from_server",
                                         "you_are_inviting_someone"};

bool HasCombiningMark(const std::string& s) {
    // U+0300..U+036F encode as CC 80..CD AF.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        if ((a == 0xCC && b >= 0x80) || (a == 0xCD && b <= 0xAF)) return true;
    }
    return false;
}

TEST(LanguageFiles, EveryFileHoldsEveryUsedKey) {
    std::set<std::string> keys = UsedKeys();
    ASSERT_EQ(CODE_KEYS.size(), 31u);
    keys.insert(CODE_KEYS.begin(), CODE_KEYS.end());
    EXPECT_GT(keys.size(), 60u);  // the scan found the scenes' labels too
    for (const char* code : {"en", "vi", "cn", "tw", "jp", "kr", "ru"}) {
        SCOPED_TRACE(code);
        auto j = nlohmann::json::parse(
            ReadAll(fs::path(SOURCE_ROOT) / "assets/lang" / (std::string(code) + ".json")), nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        const auto& data = j["data"];
        for (const std::string& key : keys) {
            ASSERT_TRUE(data.contains(key)) << "missing key " << key;
            const std::string text = data[key].get<std::string>();
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_FALSE(HasCombiningMark(text)) << key << " is not in NFC";
        }
        EXPECT_NE(data["who_invite_join_room"].get<std::string>().find("{0}"), std::string::npos);
    }
}

}  // namespace
