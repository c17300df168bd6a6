#include "online/messages/Catalogue.h"

#include <array>

#include "online/messages/Messages.h"

namespace Pexa {

namespace {
constexpr std::array<const MessageDescriptor*, 33> CATALOGUE{
    // client to server
    &SignInRequest::DESCRIPTOR,
    &SyncFacebookRequest::DESCRIPTOR,
    &CreateRoomRequest::DESCRIPTOR,
    &MatchRoomRequest::DESCRIPTOR,
    &LeaveRoomRequest::DESCRIPTOR,
    &SwitchOpponentRequest::DESCRIPTOR,
    &ReadyRequest::DESCRIPTOR,
    &TurnRequest::DESCRIPTOR,
    &DrawRequest::DESCRIPTOR,
    &LoseRequest::DESCRIPTOR,
    &UndoRequest::DESCRIPTOR,
    &DrawConfirmRequest::DESCRIPTOR,
    &ChatRequest::DESCRIPTOR,
    &UndoConfirmRequest::DESCRIPTOR,
    &InviteJoinRoomRequest::DESCRIPTOR,
    &AnswerJoinRoomRequest::DESCRIPTOR,
    &EmojiChatRequest::DESCRIPTOR,
    // server to client
    &DisconnectMessage::DESCRIPTOR,
    &SignInResponse::DESCRIPTOR,
    &CreateRoomResponse::DESCRIPTOR,
    &MatchRoomResponse::DESCRIPTOR,
    &LeaveRoomResponse::DESCRIPTOR,
    &ReadyResponse::DESCRIPTOR,
    &TurnResponse::DESCRIPTOR,
    &DrawResponse::DESCRIPTOR,
    &LoseResponse::DESCRIPTOR,
    &UndoResponse::DESCRIPTOR,
    &DrawConfirmResponse::DESCRIPTOR,
    &ChatResponse::DESCRIPTOR,
    &UndoConfirmResponse::DESCRIPTOR,
    &InviteJoinRoomResponse::DESCRIPTOR,
    &AnswerJoinRoomResponse::DESCRIPTOR,
    &EmojiChatResponse::DESCRIPTOR,
};

void AddAll(MessageRegistry& registry, MessageType direction) {
    for (const MessageDescriptor* type : CATALOGUE)
        if (type->header && type->header->Type == direction) registry.Add(*type);
}

MessageRegistry BuildRegistry(MessageType direction) {
    MessageRegistry registry;
    AddAll(registry, direction);
    return registry;
}
}  // namespace

std::span<const MessageDescriptor* const> Catalogue() {
    return CATALOGUE;
}

const MessageDescriptor* FindMessageType(std::string_view name) {
    for (const MessageDescriptor* type : CATALOGUE)
        if (type->name == name) return type;
    return nullptr;
}

void RegisterIncomingMessages() {
    AddAll(incomingMessageDictionary, MessageType::INCOMING);
}

const MessageRegistry& ServerRegistry() {
    static const MessageRegistry registry = BuildRegistry(MessageType::OUTCOMING);
    return registry;
}

const MessageRegistry& ClientRegistry() {
    static const MessageRegistry registry = BuildRegistry(MessageType::INCOMING);
    return registry;
}

}  // namespace Pexa
