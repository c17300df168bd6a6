#include "online/messages/Messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "net/AES.h"
#include "net/FrameCodec.h"
#include "tests/net/ProtocolFixtures.h"

namespace Pexa {
namespace {

using Testing::Bytes;
using Testing::Concat;
using Testing::Hex;
using Testing::TEST_KEY;

std::string Signature(const MessageDescriptor& type) {
    std::string text;
    for (const FieldDescriptor& field : type.fields) {
        if (!text.empty()) text += ' ';
        text += std::string(field.name) + ':' + std::string(FieldTypeName(field.type));
    }
    return text;
}

// The catalogue as published to the server's developers, written out independently of the
// descriptor tables so a swapped field or a wrong header shows.
struct Expected {
    std::string_view name;
    MessageType type;
    int category;
    int flag;
    bool encrypt;
    std::string_view fields;
};
constexpr auto OUT = MessageType::OUTCOMING;
constexpr auto IN = MessageType::INCOMING;
constexpr Expected CATALOGUE[] = {
    {"SignInRequest", OUT, 1, 1, true,
     "RequestCode:int Version:int OS:byte DeviceId:string DeviceName:string Name:string CountryCode:string"},
    {"SyncFacebookRequest", OUT, 1, 2, true,
     "RequestCode:int FBId:long Email:string FBName:string Birthday:string Gender:string"},
    {"CreateRoomRequest", OUT, 2, 1, false, "RequestCode:int"},
    {"MatchRoomRequest", OUT, 2, 2, false, "RequestCode:int"},
    {"LeaveRoomRequest", OUT, 2, 3, false, "RequestCode:int"},
    {"SwitchOpponentRequest", OUT, 2, 5, false, "RequestCode:int"},
    {"ReadyRequest", OUT, 3, 1, false, "RequestCode:int BlockedRule:byte"},
    {"TurnRequest", OUT, 3, 2, false, "TurnX:byte TurnY:byte"},
    {"DrawRequest", OUT, 3, 3, false, "RequestCode:int"},
    {"LoseRequest", OUT, 3, 4, false, "RequestCode:int"},
    {"UndoRequest", OUT, 3, 5, false, "RequestCode:int"},
    {"DrawConfirmRequest", OUT, 3, 6, false, "RequestCode:int"},
    {"ChatRequest", OUT, 3, 7, false, "RequestCode:int Message:string"},
    {"UndoConfirmRequest", OUT, 3, 8, false, "RequestCode:int"},
    {"InviteJoinRoomRequest", OUT, 3, 9, false, "RequestCode:int"},
    {"AnswerJoinRoomRequest", OUT, 3, 10, false, "RequestCode:int DontShowAgain:byte"},
    {"EmojiChatRequest", OUT, 3, 11, false, "RequestCode:int"},
    {"DisconnectMessage", IN, 0, 1, false, "userId:string"},
    {"SignInResponse", IN, 1, 1, false, "ResponseCode:int FbId:long UserId:string UserName:string"},
    {"CreateRoomResponse", IN, 2, 1, false, "ResponseCode:int"},
    {"MatchRoomResponse", IN, 2, 2, false,
     "ResponseCode:int MeChess:byte OpponentReady:byte BlockedRule:byte OpponentName:string "
     "OpponentId:string "
     "OpponentCountryCode:string OpponentFbId:long"},
    {"LeaveRoomResponse", IN, 2, 3, false, "ResponseCode:int UserUd:string"},
    {"ReadyResponse", IN, 3, 1, false,
     "ResponseCode:int IsReadyToPlay:byte BlockedRule:byte UserId:string UserIdTurnFirst:string"},
    {"TurnResponse", IN, 3, 2, false, "ResponseCode:int TurnX:byte TurnY:byte UserId:string"},
    {"DrawResponse", IN, 3, 3, false, "ResponseCode:int UserId:string"},
    {"LoseResponse", IN, 3, 4, false, "ResponseCode:int LoseUserId:string"},
    {"UndoResponse", IN, 3, 5, false, "ResponseCode:int UserIdNeedUndo:string"},
    {"DrawConfirmResponse", IN, 3, 6, false, "ResponseCode:int ConfirmUserId:string"},
    {"ChatResponse", IN, 3, 7, false, "ResponseCode:int FromUserId:string Message:string"},
    {"UndoConfirmResponse", IN, 3, 8, false, "ResponseCode:int UndoStep:byte UserIdNeedUndo:string"},
    {"InviteJoinRoomResponse", IN, 3, 9, false, "ResponseCode:int InviterName:string"},
    {"AnswerJoinRoomResponse", IN, 3, 10, false, "ResponseCode:int"},
    {"EmojiChatResponse", IN, 3, 11, false, "ResponseCode:int FromUserId:string"},
};

TEST(CatalogueTest, EveryMessageHasItsHeaderAndFieldsInWireOrder) {
    ASSERT_EQ(Catalogue().size(), std::size(CATALOGUE));
    for (const Expected& expected : CATALOGUE) {
        SCOPED_TRACE(expected.name);
        const MessageDescriptor* type = FindMessageType(expected.name);
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->header.has_value());
        EXPECT_EQ(type->header->Type, expected.type);
        EXPECT_EQ(type->header->Category, expected.category);
        EXPECT_EQ(type->header->Flag, expected.flag);
        EXPECT_EQ(type->header->Encrypt, expected.encrypt);
        EXPECT_EQ(type->header->Etc, 0);
        EXPECT_EQ(Signature(*type), expected.fields);
        EXPECT_EQ(&type->create()->Descriptor(), type);
    }
    EXPECT_EQ(FindMessageType("FindOpponentRequest"), nullptr);
}

TEST(CatalogueTest, EachTypeOnceWithItsOwnKeyInItsDirection) {
    std::set<const MessageDescriptor*> types;
    std::set<std::string_view> names;
    std::map<MessageType, std::set<int>> keys;
    for (const MessageDescriptor* type : Catalogue()) {
        SCOPED_TRACE(type->name);
        EXPECT_TRUE(types.insert(type).second) << "listed twice";
        EXPECT_TRUE(names.insert(type->name).second) << "a second type has this name";
        ASSERT_TRUE(type->header.has_value());
        EXPECT_TRUE(keys[type->header->Type].insert(DispatchKey(*type->header)).second) << "key taken";
    }
    EXPECT_EQ(types.size(), 33u);
    EXPECT_EQ(keys[OUT].size(), 17u);
    EXPECT_EQ(keys[IN].size(), 16u);
    // Nothing outside the catalogue reaches a registry.
    EXPECT_EQ(ServerRegistry().Size(), keys[OUT].size());
    EXPECT_EQ(ClientRegistry().Size(), keys[IN].size());
    // The descriptor found by a class's name is that class's own.
    EXPECT_EQ(FindMessageType("TurnRequest"), &TurnRequest::DESCRIPTOR);
}

TEST(CatalogueTest, NamedCodesHaveTheirPublishedValues) {
    struct Code {
        std::string_view name;
        int value;
        int published;
    };
    const Code codes[] = {
        {"Category SYSTEM", GoConst::Category::SYSTEM, 0},
        {"Category AUTHENTICATE", GoConst::Category::AUTHENTICATE, 1},
        {"Category LOBBY", GoConst::Category::LOBBY, 2},
        {"Category GAME", GoConst::Category::GAME, 3},
        {"DISCONNECT", GoConst::SystemFlag::DISCONNECT, 1},
        {"SIGN_IN", GoConst::AuthenticateFlag::SIGN_IN, 1},
        {"SYNC_FACEBOOK", GoConst::AuthenticateFlag::SYNC_FACEBOOK, 2},
        {"CREATE_ROOM", GoConst::LobbyFlag::CREATE_ROOM, 1},
        {"MATCH_ROOM", GoConst::LobbyFlag::MATCH_ROOM, 2},
        {"LEAVE_ROOM", GoConst::LobbyFlag::LEAVE_ROOM, 3},
        {"FIND_OPPONENT", GoConst::LobbyFlag::FIND_OPPONENT, 4},
        {"SWITCH_OPPONENT", GoConst::LobbyFlag::SWITCH_OPPONENT, 5},
        {"READY_GAME", GoConst::GameFlag::READY_GAME, 1},
        {"TURN", GoConst::GameFlag::TURN, 2},
        {"REQUEST_DRAW", GoConst::GameFlag::REQUEST_DRAW, 3},
        {"REQUEST_LOSE", GoConst::GameFlag::REQUEST_LOSE, 4},
        {"REQUEST_UNDO", GoConst::GameFlag::REQUEST_UNDO, 5},
        {"REQUEST_DRAW_CONFIRM", GoConst::GameFlag::REQUEST_DRAW_CONFIRM, 6},
        {"CHAT", GoConst::GameFlag::CHAT, 7},
        {"REQUEST_UNDO_CONFIRM", GoConst::GameFlag::REQUEST_UNDO_CONFIRM, 8},
        {"INVITE_JOIN_ROOM", GoConst::GameFlag::INVITE_JOIN_ROOM, 9},
        {"ANSWER_JOIN_ROOM", GoConst::GameFlag::ANSWER_JOIN_ROOM, 10},
        {"EMOJI_CHAT", GoConst::GameFlag::EMOJI_CHAT, 11},
        {"SIGN_TYPE_GUEST", SignInRequest::SIGN_TYPE_GUEST, 1},
        {"SignIn SUCCESS", SignInResponse::SUCCESS, 1},
        {"SignIn FAIL", SignInResponse::FAIL, 2},
        {"NEED_UPDATE_VERSION", SignInResponse::NEED_UPDATE_VERSION, 3},
        {"SERVER_MAINTAINING", SignInResponse::SERVER_MAINTAINING, 4},
        {"ROOM_CREATED", CreateRoomResponse::ROOM_CREATED, 1},
        {"ROOM_ALREADY_CREATED", CreateRoomResponse::ROOM_ALREADY_CREATED, 2},
        {"CANNOT_CREATE_ROOM", CreateRoomResponse::CANNOT_CREATE_ROOM, 3},
        {"WAIT_TO_MATCH", MatchRoomResponse::WAIT_TO_MATCH, 1},
        {"MATCHED_OPPONENT", MatchRoomResponse::MATCHED_OPPONENT, 2},
        {"INVITATION_COMPLETE", MatchRoomResponse::INVITATION_COMPLETE, 3},
        {"READY", ReadyResponse::READY, 1},
        {"UNREADY", ReadyResponse::UNREADY, 2},
        {"TURN_NORMAL", TurnResponse::TURN_NORMAL, 1},
        {"WIN", TurnResponse::WIN, 2},
        {"LOSE", TurnResponse::LOSE, 3},
        {"request DRAW_AGREE", DrawConfirmRequest::DRAW_AGREE, 1},
        {"request DRAW_DONTAGREE", DrawConfirmRequest::DRAW_DONTAGREE, 2},
        {"response DRAW_AGREE", DrawConfirmResponse::DRAW_AGREE, 1},
        {"response DRAW_DONTAGREE", DrawConfirmResponse::DRAW_DONTAGREE, 2},
        {"request UNDO_AGREE", UndoConfirmRequest::UNDO_AGREE, 1},
        {"request UNDO_DONTAGREE", UndoConfirmRequest::UNDO_DONTAGREE, 2},
        {"response UNDO_AGREE", UndoConfirmResponse::UNDO_AGREE, 1},
        {"response UNDO_DONTAGREE", UndoConfirmResponse::UNDO_DONTAGREE, 2},
        {"AGREE", AnswerJoinRoomRequest::AGREE, 1},
        {"DONT_AGREE", AnswerJoinRoomRequest::DONT_AGREE, 2},
        {"Answer SUCCESS", AnswerJoinRoomResponse::SUCCESS, 1},
        {"Answer FAIL", AnswerJoinRoomResponse::FAIL, 2},
        {"Android", OS::Android, 1},
        {"iOS", OS::iOS, 2},
        {"macOS", OS::macOS, 3},
        {"Web", OS::Web, 4},
        {"Windows", OS::Windows, 5},
    };
    for (const Code& code : codes) EXPECT_EQ(code.value, code.published) << code.name;
}

TEST(CatalogueTest, RegistriesHoldOneDirectionEach) {
    std::set<int> incoming;
    for (const MessageDescriptor* type : ClientRegistry().Types())
        incoming.insert(DispatchKey(*type->header));
    const std::set<int> expected{1,   256, 511, 512, 513, 766, 767, 768,
                                 769, 770, 771, 772, 773, 774, 775, 776};
    EXPECT_EQ(incoming, expected);
    EXPECT_EQ(ServerRegistry().Size(), 17u);
    for (const MessageDescriptor* type : ServerRegistry().Types())
        EXPECT_EQ(type->header->Type, MessageType::OUTCOMING) << type->name;
    // The two directions share keys: 767 is a TurnResponse to the client, a TurnRequest to the server.
    EXPECT_EQ(ClientRegistry().Find(767), &TurnResponse::DESCRIPTOR);
    EXPECT_EQ(ServerRegistry().Find(767), &TurnRequest::DESCRIPTOR);
}

TEST(CatalogueTest, WorkedExamples) {
    TurnRequest turn;
    turn.TurnX = 7;
    turn.TurnY = 8;
    EXPECT_EQ(Hex(EncodeFrame(turn, TEST_KEY)), "03 02 00 00 07 08");

    ChatRequest chat;
    chat.RequestCode = 255;
    chat.Message = "hi";
    EXPECT_EQ(Hex(EncodeFrame(chat, TEST_KEY)), "03 07 00 00 00 00 00 FF 02 68 69");

    const DecodeResult result =
        DecodeFrame(Bytes("03 02 00 00 00 00 00 01 07 08 03 61 62 63"), ClientRegistry(), TEST_KEY);
    ASSERT_TRUE(result.Ok()) << result.dropReason;
    EXPECT_EQ(result.dispatchKey, 767);
    const auto* response = result.message->As<TurnResponse>();
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->ResponseCode, TurnResponse::TURN_NORMAL);
    EXPECT_EQ(response->TurnX, 7);
    EXPECT_EQ(response->TurnY, 8);
    EXPECT_EQ(response->UserId, "abc");
}

// Fills every field with one boundary value per type, round trips the message in its own
// direction and expects what the wire can carry back.
struct Boundary {
    std::string_view what;
    uint8_t byte;
    int32_t number;
    int64_t wide;
    std::string text;
    std::string textBack;
};

TEST(CatalogueTest, EveryMessageRoundTripsBoundaryValues) {
    const std::string nonAscii = "Người chơi 玩家 🎲";
    // 150 two-byte letters: 300 bytes, cut at 254 so no "é" is split.
    std::string longLetters;
    for (int i = 0; i < 150; ++i) longLetters += "\xC3\xA9";
    const Boundary cases[] = {
        {"small", 0, 258, -1, "a", "a"},
        {"large", 255, INT32_MIN, INT64_MAX, std::string(255, 'z'), std::string(255, 'z')},
        {"non-ASCII", 128, -258, INT64_MIN, nonAscii, nonAscii},
        {"300 ASCII bytes", 1, 1, 1, std::string(300, 'q'), std::string(255, 'q')},
        {"300 bytes of two-byte letters", 1, 1, 1, longLetters, longLetters.substr(0, 254)},
    };
    for (const MessageDescriptor* type : Catalogue()) {
        const MessageRegistry& registry =
            type->header->Type == MessageType::INCOMING ? ClientRegistry() : ServerRegistry();
        for (const Boundary& c : cases) {
            SCOPED_TRACE(std::string(type->name) + ", " + std::string(c.what));
            auto sent = type->create();
            for (const FieldDescriptor& field : type->fields) {
                switch (field.type) {
                    case FieldType::Byte:
                        SetField(*sent, field, c.byte);
                        break;
                    case FieldType::Int:
                        SetField(*sent, field, c.number);
                        break;
                    case FieldType::Long:
                        SetField(*sent, field, c.wide);
                        break;
                    case FieldType::String:
                        SetField(*sent, field, c.text);
                        break;
                    default:
                        FAIL() << "the catalogue uses byte, int, long and string only";
                }
            }
            const DecodeResult got = DecodeFrame(EncodeFrame(*sent, TEST_KEY), registry, TEST_KEY);
            ASSERT_TRUE(got.Ok()) << got.dropReason;
            EXPECT_EQ(&got.message->Descriptor(), type);
            EXPECT_EQ(got.enciphered, type->header->Encrypt);
            for (const FieldDescriptor& field : type->fields) {
                const FieldValue value = GetField(*got.message, field);
                if (field.type == FieldType::String)
                    EXPECT_EQ(std::get<std::string>(value), c.textBack) << field.name;
                else
                    EXPECT_EQ(value, GetField(*sent, field)) << field.name;
            }
        }
    }
}

TEST(CatalogueTest, EmptyStringLeavesLaterFieldsAtDefaults) {
    MatchRoomResponse sent;
    sent.ResponseCode = MatchRoomResponse::MATCHED_OPPONENT;
    sent.MeChess = 2;
    sent.OpponentName = "Bob";
    sent.OpponentId = "42";
    sent.OpponentCountryCode = "";
    sent.OpponentFbId = 123456789;
    const DecodeResult got = DecodeFrame(EncodeFrame(sent, TEST_KEY), ClientRegistry(), TEST_KEY);
    ASSERT_TRUE(got.Ok()) << got.dropReason;
    const auto& match = *got.message->As<MatchRoomResponse>();
    EXPECT_EQ(match.MeChess, 2);
    EXPECT_EQ(match.OpponentId, "42");
    EXPECT_EQ(match.OpponentFbId, 0);

    ReadyResponse ready;
    ready.ResponseCode = ReadyResponse::READY;
    ready.UserId = "";
    ready.UserIdTurnFirst = "me";
    const DecodeResult readyGot = DecodeFrame(EncodeFrame(ready, TEST_KEY), ClientRegistry(), TEST_KEY);
    ASSERT_TRUE(readyGot.Ok());
    EXPECT_EQ(readyGot.message->As<ReadyResponse>()->UserIdTurnFirst, "");
}

TEST(CatalogueTest, ShortFramesOfCatalogueTypes) {
    // A string-first type with an empty payload arrives with defaults...
    const DecodeResult disconnect = DecodeFrame(Bytes("00 01 00 00"), ClientRegistry(), TEST_KEY);
    ASSERT_TRUE(disconnect.Ok());
    EXPECT_EQ(disconnect.message->As<DisconnectMessage>()->userId, "");
    // ...a numeric-first one is truncated...
    const DecodeResult created = DecodeFrame(Bytes("02 01 00 00"), ClientRegistry(), TEST_KEY);
    EXPECT_FALSE(created.Ok());
    EXPECT_FALSE(created.silent);
    // ...and a chat carrying only its int is dropped, not shown with empty strings.
    const DecodeResult chat = DecodeFrame(Bytes("03 07 00 00 00 00 00 FF"), ClientRegistry(), TEST_KEY);
    EXPECT_FALSE(chat.Ok());
    EXPECT_FALSE(chat.silent);
    EXPECT_NE(chat.dropReason.find("ChatResponse.FromUserId"), std::string::npos) << chat.dropReason;
}

TEST(CatalogueTest, SignInGoesEncipheredAndAnyIncomingTypeMayArriveEnciphered) {
    SignInRequest signIn;
    signIn.RequestCode = SignInRequest::SIGN_TYPE_GUEST;
    signIn.Version = 3;
    signIn.OS = OS::Android;
    signIn.DeviceId = "device-1";
    signIn.Name = "Guest42";
    const auto frame = EncodeFrame(signIn, TEST_KEY);
    EXPECT_EQ(Hex({frame.begin(), frame.begin() + 4}), "01 01 01 00");
    EXPECT_EQ((frame.size() - 4) % 16, 0u);
    const DecodeResult wrongKey = DecodeFrame(frame, ServerRegistry(), "not-the-key-0000");
    EXPECT_FALSE(wrongKey.Ok());
    EXPECT_FALSE(wrongKey.silent);

    // The server chose to encipher a SignInResponse although its type does not ask for it.
    const auto plain = Bytes("00 00 00 01 00 00 00 00 00 00 00 2A 02 69 64 03 42 6F 62");
    const DecodeResult reply =
        DecodeFrame(Concat(Bytes("01 01 01 00"), AES::Encrypt(plain, TEST_KEY)), ClientRegistry(), TEST_KEY);
    ASSERT_TRUE(reply.Ok()) << reply.dropReason;
    const auto& response = *reply.message->As<SignInResponse>();
    EXPECT_EQ(response.ResponseCode, SignInResponse::SUCCESS);
    EXPECT_EQ(response.FbId, 42);
    EXPECT_EQ(response.UserId, "id");
    EXPECT_EQ(response.UserName, "Bob");
}

}  // namespace
}  // namespace Pexa
