#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pexa {

// Growable byte list that builds one outgoing frame. Multi-byte values are written
// big-endian whatever the host's order.
class ByteBuffer {
public:
    // Puts the four header bytes in front of whatever the list holds. `flag` is the
    // category, `subflag` the flag within it.
    void SetHeader(uint8_t flag, uint8_t subflag, uint8_t isEncoded, uint8_t etc);

    void Put(uint8_t value);
    void Put(int16_t value);
    void Put(int32_t value);
    void Put(int64_t value);
    void Put(float value);
    // Length byte then UTF-8 bytes; text over 255 bytes is cut at a character boundary.
    void Put(std::string_view value);
    void Put(const std::string& value) { Put(std::string_view(value)); }
    // A null pointer is sent as the empty string.
    void Put(const char* value) { Put(value ? std::string_view(value) : std::string_view()); }
    // Forwards to the overload of the value's exact type (text also as std::string_view or
    // const char*, the type a literal is held as); an empty value or one of any other type
    // appends nothing.
    void Put(const std::any& value);

    // Replaces everything after the header by its cipher text under `key`. A buffer with
    // no payload is left as it is.
    void EncriptData(std::string_view key);

    std::vector<uint8_t> GetBytes() const { return bytes; }
    size_t Size() const { return bytes.size(); }

private:
    std::vector<uint8_t> bytes;
};

}  // namespace Pexa
