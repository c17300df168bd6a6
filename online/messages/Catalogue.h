#pragma once

#include <span>
#include <string_view>

#include "net/BaseMessage.h"
#include "net/MessageRegistry.h"

namespace Pexa {

// Every message type of the game-server protocol, outgoing ones first.
std::span<const MessageDescriptor* const> Catalogue();

const MessageDescriptor* FindMessageType(std::string_view name);

// Enters every INCOMING type into incomingMessageDictionary. Called once by the endpoint
// at its creation; calling it again adds nothing.
void RegisterIncomingMessages();

// The server's mirror: every OUTCOMING type, for decoding frames from clients.
const MessageRegistry& ServerRegistry();

// Every INCOMING type, for tools and tests that decode server frames without touching
// the process-wide dictionary.
const MessageRegistry& ClientRegistry();

}  // namespace Pexa
