#pragma once

#include <map>
#include <vector>

#include "net/BaseMessage.h"

namespace Pexa {

// Dispatch table from Category x 255 + Flag to a message type. Only added to, never cleared.
class MessageRegistry {
public:
    // Asserts the type has a header and that no other type holds its key; adding the same
    // type twice is harmless.
    void Add(const MessageDescriptor& type);

    const MessageDescriptor* Find(int key) const;

    std::vector<const MessageDescriptor*> Types() const;  // by key
    size_t Size() const { return types.size(); }

private:
    std::map<int, const MessageDescriptor*> types;
};

// The client's registry of INCOMING types, filled by RegisterIncomingMessages() when the
// endpoint is created and read by BaseMessage::ParseBytesMessage.
extern MessageRegistry incomingMessageDictionary;

}  // namespace Pexa
