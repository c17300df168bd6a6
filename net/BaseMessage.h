#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/FieldCodec.h"
#include "net/HeaderAttr.h"

namespace Pexa {

class BaseMessage;

// Everything the codec and the tools know about one message type.
struct MessageDescriptor {
    std::string_view name;
    std::optional<HeaderAttr> header;          // a type without one cannot be sent
    std::span<const FieldDescriptor> fields;   // wire order
    std::unique_ptr<BaseMessage> (*create)();  // a new message, every field at its default

    const FieldDescriptor* FindField(std::string_view fieldName) const;
};

// Base of every game-server message; it has no fields of its own.
class BaseMessage {
public:
    virtual ~BaseMessage() = default;

    virtual const MessageDescriptor& Descriptor() const = 0;

    // The frame of this message enciphered with the process-wide key (SetKey), or nothing
    // when the type has no header descriptor.
    std::optional<std::vector<uint8_t>> ToBytes() const;

    // Decodes a frame from the server through incomingMessageDictionary with the
    // process-wide key; nothing when the frame is dropped. Never throws.
    static std::unique_ptr<BaseMessage> ParseBytesMessage(std::span<const uint8_t> bytes);

    template <class T>
    T* As() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* As() const {
        return dynamic_cast<const T*>(this);
    }

protected:
    BaseMessage() = default;
    BaseMessage(const BaseMessage&) = default;
    BaseMessage& operator=(const BaseMessage&) = default;
};

// The process-wide text key used by ToBytes and ParseBytesMessage (the endpoint's KEY).
void SetKey(std::string key);
std::string CurrentKey();

// Base of the concrete messages: ties a class to its static DESCRIPTOR.
template <class Derived>
class TypedMessage : public BaseMessage {
public:
    const MessageDescriptor& Descriptor() const override { return Derived::DESCRIPTOR; }

    static std::unique_ptr<BaseMessage> Create() { return std::make_unique<Derived>(); }
};

}  // namespace Pexa
