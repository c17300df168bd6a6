#include "net/FrameCodec.h"

#include <bit>
#include <cassert>
#include <exception>

#include "net/AES.h"
#include "net/ByteBuffer.h"
#include "net/Utf8.h"

namespace Pexa {

namespace {

template <class Unsigned>
Unsigned ReadBigEndian(std::span<const uint8_t> bytes, size_t at) {
    Unsigned value = 0;
    for (size_t i = 0; i < sizeof(Unsigned); ++i) value = static_cast<Unsigned>((value << 8) | bytes[at + i]);
    return value;
}

void WriteField(ByteBuffer& buffer, const BaseMessage& message, const FieldDescriptor& field) {
    const void* address = field.Address(message);
    switch (field.type) {
        case FieldType::Byte:
            buffer.Put(*static_cast<const uint8_t*>(address));
            break;
        case FieldType::Short:
            buffer.Put(*static_cast<const int16_t*>(address));
            break;
        case FieldType::Int:
            buffer.Put(*static_cast<const int32_t*>(address));
            break;
        case FieldType::Long:
            buffer.Put(*static_cast<const int64_t*>(address));
            break;
        case FieldType::Float:
            buffer.Put(*static_cast<const float*>(address));
            break;
        case FieldType::String:
            buffer.Put(*static_cast<const std::string*>(address));
            break;
    }
}

void ReadNumber(BaseMessage& message, const FieldDescriptor& field, std::span<const uint8_t> payload,
                size_t at) {
    void* address = field.access(message);
    switch (field.type) {
        case FieldType::Byte:
            *static_cast<uint8_t*>(address) = payload[at];
            break;
        case FieldType::Short:
            *static_cast<int16_t*>(address) = static_cast<int16_t>(ReadBigEndian<uint16_t>(payload, at));
            break;
        case FieldType::Int:
            *static_cast<int32_t*>(address) = static_cast<int32_t>(ReadBigEndian<uint32_t>(payload, at));
            break;
        case FieldType::Long:
            *static_cast<int64_t*>(address) = static_cast<int64_t>(ReadBigEndian<uint64_t>(payload, at));
            break;
        case FieldType::Float:
            *static_cast<float*>(address) = std::bit_cast<float>(ReadBigEndian<uint32_t>(payload, at));
            break;
        case FieldType::String:
            assert(false && "strings are read by ReadFields");
            break;
    }
}

// Walks the fields in wire order. Returns the drop reason, or empty when the message stands.
std::string ReadFields(BaseMessage& message, std::span<const uint8_t> payload) {
    const MessageDescriptor& type = message.Descriptor();
    size_t at = 0;
    for (const FieldDescriptor& field : type.fields) {
        if (field.type != FieldType::String) {
            const size_t width = FieldWidth(field.type);
            if (at + width > payload.size())
                return std::string(type.name) + "." + std::string(field.name) + ": " +
                       std::string(FieldTypeName(field.type)) + " needs " + std::to_string(width) +
                       " bytes, " + std::to_string(payload.size() - at) + " left";
            ReadNumber(message, field, payload, at);
            at += width;
            continue;
        }
        if (payload.empty()) break;
        if (at >= payload.size())
            return std::string(type.name) + "." + std::string(field.name) +
                   ": length byte lies beyond the payload";
        const size_t length = payload[at];
        // Not a failure: every peer ends its walk here too, so a frame carries the same
        // fields on both ends, and the fields after this one keep their defaults.
        if (length == 0 || length >= payload.size()) break;
        if (at + 1 + length > payload.size())
            return std::string(type.name) + "." + std::string(field.name) + ": string of " +
                   std::to_string(length) + " bytes runs past the payload";
        *static_cast<std::string*>(field.access(message)) =
            Utf8::DecodeReceived(payload.subspan(at + 1, length));
        at += 1 + length;
    }
    return {};
}

DecodeResult Decode(std::span<const uint8_t> frame, const MessageRegistry& registry, std::string_view key) {
    DecodeResult result;
    if (frame.size() < HEADER_SIZE) {
        result.silent = true;
        result.dropReason = "frame of " + std::to_string(frame.size()) + " bytes is shorter than its header";
        return result;
    }
    result.dispatchKey = DispatchKey(frame[0], frame[1]);
    result.enciphered = frame[2] == 1;
    const MessageDescriptor* type = registry.Find(result.dispatchKey);
    if (!type) {
        result.silent = true;
        result.unknownKey = true;
        result.dropReason = "no message type under key " + std::to_string(result.dispatchKey);
        return result;
    }
    std::unique_ptr<BaseMessage> message = type->create();

    std::span<const uint8_t> payload = frame.subspan(HEADER_SIZE);
    std::vector<uint8_t> plain;
    // An empty payload is what the encoder sends for an enciphered type without fields,
    // so it is read as the empty plain payload rather than as a broken cipher text.
    if (result.enciphered && !payload.empty()) {
        std::string error;
        auto deciphered = AES::Decrypt(payload, key, &error);
        if (!deciphered) {
            result.dropReason = std::string(type->name) + ": payload does not decipher (" + error + ")";
            return result;
        }
        plain = std::move(*deciphered);
        payload = plain;
    }
    result.dropReason = ReadFields(*message, payload);
    if (result.dropReason.empty()) result.message = std::move(message);
    return result;
}

}  // namespace

DecodeResult DecodeFrame(std::span<const uint8_t> frame, const MessageRegistry& registry,
                         std::string_view key) {
    try {
        return Decode(frame, registry, key);
    } catch (const std::exception& e) {
        // Only allocation can throw here; the frame is dropped like any undecodable one.
        DecodeResult result;
        result.dropReason = std::string("decoding failed: ") + e.what();
        return result;
    }
}

std::vector<uint8_t> EncodeFrame(const BaseMessage& message, std::string_view key) {
    const MessageDescriptor& type = message.Descriptor();
    if (!type.header) return {};
    const HeaderAttr& header = *type.header;
    ByteBuffer buffer;
    buffer.SetHeader(header.Category, header.Flag, header.Encrypt ? 1 : 0, header.Etc);
    for (const FieldDescriptor& field : type.fields) WriteField(buffer, message, field);
    if (header.Encrypt) buffer.EncriptData(key);
    return buffer.GetBytes();
}

}  // namespace Pexa
