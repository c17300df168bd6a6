#pragma once

#include "net/HeaderAttr.h"

// Header descriptors of the catalogue; Etc is 0 for every message type.
namespace Pexa {

// Third argument of OutgoingHeader for the types whose payload goes enciphered.
constexpr bool ENCIPHERED = true;

constexpr HeaderAttr OutgoingHeader(uint8_t category, uint8_t flag, bool encrypt = false) {
    return HeaderAttr{MessageType::OUTCOMING, category, flag, encrypt, 0};
}

// The server may still encipher any of these; the decoder follows header byte 2.
constexpr HeaderAttr IncomingHeader(uint8_t category, uint8_t flag) {
    return HeaderAttr{MessageType::INCOMING, category, flag, false, 0};
}

}  // namespace Pexa
