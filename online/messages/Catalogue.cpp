#include "online/messages/Catalogue.h"

#include <array>

#include "online/messages/Messages.h"

namespace Pexa {

namespace {
template <class... Types>
constexpr std::array<const MessageDescriptor*, sizeof...(Types)> DescriptorsOf() {
    return {&Types::DESCRIPTOR...};
}

// Membership only: each type's header and fields come from its own declaration. The order
// is what `gomoku-wire list` prints.
constexpr auto CATALOGUE = DescriptorsOf<
    // client to server
    SignInRequest, SyncFacebookRequest, CreateRoomRequest, MatchRoomRequest, LeaveRoomRequest,
    SwitchOpponentRequest, ReadyRequest, TurnRequest, DrawRequest, LoseRequest, UndoRequest,
    DrawConfirmRequest, ChatRequest, UndoConfirmRequest, InviteJoinRoomRequest, AnswerJoinRoomRequest,
    EmojiChatRequest,
    // server to client
    DisconnectMessage, SignInResponse, CreateRoomResponse, MatchRoomResponse, LeaveRoomResponse,
    ReadyResponse, TurnResponse, DrawResponse, LoseResponse, UndoResponse, DrawConfirmResponse, ChatResponse,
    UndoConfirmResponse, InviteJoinRoomResponse, AnswerJoinRoomResponse, EmojiChatResponse>();

// The registries assert the same at run time; here a slip in the list stops the build.
constexpr bool EveryTypeOnceWithItsOwnKey() {
    for (size_t i = 0; i < CATALOGUE.size(); ++i) {
        if (!CATALOGUE[i]->header) return false;
        for (size_t j = i + 1; j < CATALOGUE.size(); ++j) {
            // By name: a type listed twice has its name twice. (Comparing the descriptors'
            // addresses is not a constant expression under -fsanitize=undefined.)
            if (CATALOGUE[i]->name == CATALOGUE[j]->name) return false;
            if (CATALOGUE[i]->header->Type == CATALOGUE[j]->header->Type &&
                DispatchKey(*CATALOGUE[i]->header) == DispatchKey(*CATALOGUE[j]->header))
                return false;
        }
    }
    return true;
}
static_assert(
    EveryTypeOnceWithItsOwnKey(),
    "a catalogue type is listed twice, has no header, or shares its key with another of its direction");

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
