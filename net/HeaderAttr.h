#pragma once

#include <cstddef>
#include <cstdint>

namespace Pexa {

// Direction of a message type, seen from the client.
enum class MessageType : uint8_t {
    INCOMING = 0,   // server to client, decoded by the client
    OUTCOMING = 1,  // client to server, encoded by the client
};

// Every frame starts with four header bytes: category, flag, enciphered, etc.
constexpr size_t HEADER_SIZE = 4;

// Header descriptor of a message type: the four frame header bytes come from it.
struct HeaderAttr {
    MessageType Type;
    uint8_t Category;  // header byte 0
    uint8_t Flag;      // header byte 1
    bool Encrypt;      // payload enciphered, header byte 2 = 1
    uint8_t Etc;       // header byte 3
};

// Registry key of a type or a received frame. 255, not 256: the keys of both ends must agree.
constexpr int DispatchKey(uint8_t category, uint8_t flag) {
    return category * 255 + flag;
}

constexpr int DispatchKey(const HeaderAttr& header) {
    return DispatchKey(header.Category, header.Flag);
}

}  // namespace Pexa
