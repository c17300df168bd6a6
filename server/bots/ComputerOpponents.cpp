#include "server/bots/ComputerOpponents.h"

#include "server/bots/BotLevel.h"
#include "server/bots/ComputerPlayer.h"
#include "server/game/Lobby.h"
#include "server/log/Log.h"

namespace GomokuServer {

ComputerOpponents::ComputerOpponents(BotSettings settings, Lobby& lobby, GameThread& thread, uint32_t seed)
    : settings(std::move(settings)),
      lobby(lobby),
      thread(thread),
      workers(this->settings.waitSeconds > 0 ? std::max(1, this->settings.threads) : 0),
      random(seed) {}

ComputerOpponents::~ComputerOpponents() {
    Stop();
}

void ComputerOpponents::Start() {
    if (settings.waitSeconds <= 0) return;
    lobby.WatchLoneWaits(std::chrono::seconds(settings.waitSeconds),
                         [this](SessionId player) { OnWaitedAlone(player); });
}

void ComputerOpponents::Stop() {
    workers.Stop();
}

ComputerPlayer* ComputerOpponents::Find(SessionId session) {
    auto it = players.find(session);
    return it == players.end() ? nullptr : it->second.get();
}

void ComputerOpponents::Remove(SessionId session) {
    players.erase(session);
}

void ComputerOpponents::OnWaitedAlone(SessionId player) {
    if (players.size() >= size_t(std::max(0, settings.maxGames))) return;  // the player waits on
    const Player* human = lobby.FindPlayer(player);
    if (!human) return;
    const BotLevel level = LevelForRecord(human->account.wins, human->account.games, settings.fixedLevel);
    const SessionId session = nextSession++;
    Account account;
    account.userId = "bot-" + std::to_string(session - FIRST_SESSION + 1);  // never a number: no account's id
    account.userName = BotName(level);
    account.countryCode = BOT_COUNTRY_CODE;
    const std::string humanId = human->account.userId;
    auto computer = std::make_unique<ComputerPlayer>(*this, session, account, level, uint32_t(random()));
    auto link = computer->Link();
    players[session] = std::move(computer);
    if (!lobby.SeatComputer(player, session, account, std::move(link))) {
        players.erase(session);
        return;
    }
    LogInfo("computer_opponent_seated", {{"user", humanId},
                                         {"opponent", account.userId},
                                         {"strength", level.label},
                                         {"engine_level", std::to_string(level.engineLevel)}});
}

}  // namespace GomokuServer
