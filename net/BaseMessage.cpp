#include "net/BaseMessage.h"

#include <mutex>

#include "net/FrameCodec.h"

namespace Pexa {

namespace {
// Set when the endpoint is created. Guarded, since nothing ties the callers of ToBytes and
// ParseBytesMessage to the thread that set it.
std::mutex keyMutex;
std::string processKey;
}  // namespace

void SetKey(std::string key) {
    std::lock_guard lock(keyMutex);
    processKey = std::move(key);
}

std::string CurrentKey() {
    std::lock_guard lock(keyMutex);
    return processKey;
}

const FieldDescriptor* MessageDescriptor::FindField(std::string_view fieldName) const {
    for (const FieldDescriptor& field : fields)
        if (field.name == fieldName) return &field;
    return nullptr;
}

std::optional<std::vector<uint8_t>> BaseMessage::ToBytes() const {
    if (!Descriptor().header) return std::nullopt;
    return EncodeFrame(*this, CurrentKey());
}

std::unique_ptr<BaseMessage> BaseMessage::ParseBytesMessage(std::span<const uint8_t> bytes) {
    return DecodeFrame(bytes, incomingMessageDictionary, CurrentKey()).message;
}

}  // namespace Pexa
