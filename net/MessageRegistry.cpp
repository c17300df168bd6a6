#include "net/MessageRegistry.h"

#include <cassert>

namespace Pexa {

MessageRegistry incomingMessageDictionary;

void MessageRegistry::Add(const MessageDescriptor& type) {
    assert(type.header && "a message type without a header descriptor cannot be registered");
    const auto [at, added] = types.emplace(DispatchKey(*type.header), &type);
    assert((added || at->second == &type) && "two message types share one dispatch key");
    (void)at;
    (void)added;
}

const MessageDescriptor* MessageRegistry::Find(int key) const {
    const auto at = types.find(key);
    return at == types.end() ? nullptr : at->second;
}

std::vector<const MessageDescriptor*> MessageRegistry::Types() const {
    std::vector<const MessageDescriptor*> list;
    list.reserve(types.size());
    for (const auto& [key, type] : types) list.push_back(type);
    return list;
}

}  // namespace Pexa
