#include "net/ByteBuffer.h"

#include <array>
#include <bit>

#include "net/AES.h"
#include "net/HeaderAttr.h"
#include "net/Utf8.h"

namespace Pexa {

namespace {
constexpr size_t MAX_STRING_BYTES = 255;  // what one length byte can say

template <class Unsigned>
void PutBigEndian(std::vector<uint8_t>& bytes, Unsigned value) {
    for (int shift = (sizeof(Unsigned) - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}
}  // namespace

void ByteBuffer::SetHeader(uint8_t flag, uint8_t subflag, uint8_t isEncoded, uint8_t etc) {
    const std::array<uint8_t, HEADER_SIZE> header{flag, subflag, isEncoded, etc};
    bytes.insert(bytes.begin(), header.begin(), header.end());
}

void ByteBuffer::Put(uint8_t value) {
    bytes.push_back(value);
}
void ByteBuffer::Put(int16_t value) {
    PutBigEndian(bytes, static_cast<uint16_t>(value));
}
void ByteBuffer::Put(int32_t value) {
    PutBigEndian(bytes, static_cast<uint32_t>(value));
}
void ByteBuffer::Put(int64_t value) {
    PutBigEndian(bytes, static_cast<uint64_t>(value));
}
void ByteBuffer::Put(float value) {
    PutBigEndian(bytes, std::bit_cast<uint32_t>(value));
}

void ByteBuffer::Put(std::string_view value) {
    const std::string_view sent = Utf8::CutAtBoundary(value, MAX_STRING_BYTES);
    bytes.push_back(static_cast<uint8_t>(sent.size()));
    bytes.insert(bytes.end(), sent.begin(), sent.end());
}

void ByteBuffer::Put(const std::any& value) {
    if (const auto* v = std::any_cast<uint8_t>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<int16_t>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<int32_t>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<int64_t>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<float>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<std::string>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<std::string_view>(&value))
        Put(*v);
    else if (const auto* v = std::any_cast<const char*>(&value))
        Put(*v);
}

void ByteBuffer::EncriptData(std::string_view key) {
    if (bytes.size() <= HEADER_SIZE) return;  // an empty payload stays plain
    const std::span<const uint8_t> payload(bytes.data() + HEADER_SIZE, bytes.size() - HEADER_SIZE);
    std::vector<uint8_t> cipherText = AES::Encrypt(payload, key);
    bytes.resize(HEADER_SIZE);
    bytes.insert(bytes.end(), cipherText.begin(), cipherText.end());
}

}  // namespace Pexa
