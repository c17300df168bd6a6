#include "tools/gomoku-bot/BotOptions.h"
#include "tools/gomoku-bot/Fleet.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(GomokuBot::BotHelpText().c_str(), stdout);
        return 0;
    }
    GomokuBot::BotOptions options;
    if (auto error = GomokuBot::ParseBotOptions(argc, argv, options)) {
        std::fprintf(stderr, "gomoku-bot: %s\n\n%s", error->c_str(), GomokuBot::BotHelpText().c_str());
        return 2;
    }
    return GomokuBot::RunFleet(options);
}
