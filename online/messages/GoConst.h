#pragma once

#include <cstdint>

namespace Pexa {

// Header byte values: Category is byte 0, the flag sets give byte 1 within each category.
namespace GoConst {

namespace Category {
constexpr uint8_t SYSTEM = 0;
constexpr uint8_t AUTHENTICATE = 1;
constexpr uint8_t LOBBY = 2;
constexpr uint8_t GAME = 3;
}  // namespace Category

namespace SystemFlag {
constexpr uint8_t DISCONNECT = 1;
}

namespace AuthenticateFlag {
constexpr uint8_t SIGN_IN = 1;
constexpr uint8_t SYNC_FACEBOOK = 2;
}  // namespace AuthenticateFlag

namespace LobbyFlag {
constexpr uint8_t CREATE_ROOM = 1;
constexpr uint8_t MATCH_ROOM = 2;
constexpr uint8_t LEAVE_ROOM = 3;
constexpr uint8_t FIND_OPPONENT = 4;  // no message type uses it
constexpr uint8_t SWITCH_OPPONENT = 5;
}  // namespace LobbyFlag

namespace GameFlag {
constexpr uint8_t READY_GAME = 1;
constexpr uint8_t TURN = 2;
constexpr uint8_t REQUEST_DRAW = 3;
constexpr uint8_t REQUEST_LOSE = 4;
constexpr uint8_t REQUEST_UNDO = 5;
constexpr uint8_t REQUEST_DRAW_CONFIRM = 6;
constexpr uint8_t CHAT = 7;
constexpr uint8_t REQUEST_UNDO_CONFIRM = 8;
constexpr uint8_t INVITE_JOIN_ROOM = 9;
constexpr uint8_t ANSWER_JOIN_ROOM = 10;
constexpr uint8_t EMOJI_CHAT = 11;
}  // namespace GameFlag

}  // namespace GoConst

// Platform code sent in SignInRequest::OS.
namespace OS {
constexpr uint8_t Android = 1;
constexpr uint8_t iOS = 2;
constexpr uint8_t macOS = 3;
constexpr uint8_t Web = 4;
constexpr uint8_t Windows = 5;
}  // namespace OS

}  // namespace Pexa
