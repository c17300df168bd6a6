#pragma once

#include "tools/gomoku-bot/BotOptions.h"

namespace GomokuBot {

// Runs the fleet for the chosen mode and prints its figures; the exit status.
int RunFleet(const BotOptions& options);

}  // namespace GomokuBot
