#include "net/BaseMessage.h"

#include "net/FrameCodec.h"

namespace Pexa {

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
