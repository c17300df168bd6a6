#include "net/FrameCodec.h"

#include <gtest/gtest.h>

#include <limits>

#include "net/AES.h"
#include "tests/net/ProtocolFixtures.h"

namespace Pexa {
namespace {

using Testing::Bytes;
using Testing::Concat;
using Testing::Hex;
using Testing::TEST_KEY;

// Fixture types: every wire type once, a string-first type, an enciphered one, a headerless one.
// AllTypes and NoFieldsSecret are declared the way the catalogue declares its messages; the
// others build their descriptors by hand, which a class may still do.
class AllTypes : public TypedMessage<AllTypes> {
public:
    PEXA_MESSAGE(AllTypes, (HeaderAttr{MessageType::INCOMING, 9, 9, false, 0}), (uint8_t, B), (int16_t, S),
                 (int32_t, I), (int64_t, L), (float, F), (std::string, Text), (std::string, More),
                 (int32_t, Tail))
};

class Note : public TypedMessage<Note> {
public:
    static const MessageDescriptor DESCRIPTOR;
    std::string Text;
    int32_t Count = 0;
};
constexpr FieldDescriptor NOTE_FIELDS[] = {PEXA_FIELD(Note, Text), PEXA_FIELD(Note, Count)};
constinit const MessageDescriptor Note::DESCRIPTOR{"Note", HeaderAttr{MessageType::INCOMING, 9, 10, false, 7},
                                                   NOTE_FIELDS, &Note::Create};

class Secret : public TypedMessage<Secret> {
public:
    static const MessageDescriptor DESCRIPTOR;
    int32_t Code = 0;
    std::string Word;
};
constexpr FieldDescriptor SECRET_FIELDS[] = {PEXA_FIELD(Secret, Code), PEXA_FIELD(Secret, Word)};
constinit const MessageDescriptor Secret::DESCRIPTOR{
    "Secret", HeaderAttr{MessageType::OUTCOMING, 9, 11, true, 0}, SECRET_FIELDS, &Secret::Create};

class NoFieldsSecret : public TypedMessage<NoFieldsSecret> {
public:
    PEXA_MESSAGE(NoFieldsSecret, (HeaderAttr{MessageType::OUTCOMING, 9, 12, true, 0}))
};

class Headerless : public TypedMessage<Headerless> {
public:
    static const MessageDescriptor DESCRIPTOR;
    uint8_t X = 1;
};
constexpr FieldDescriptor HEADERLESS_FIELDS[] = {PEXA_FIELD(Headerless, X)};
constinit const MessageDescriptor Headerless::DESCRIPTOR{"Headerless", std::nullopt, HEADERLESS_FIELDS,
                                                         &Headerless::Create};

class FrameCodecTest : public ::testing::Test {
protected:
    FrameCodecTest() {
        registry.Add(AllTypes::DESCRIPTOR);
        registry.Add(Note::DESCRIPTOR);
        registry.Add(Secret::DESCRIPTOR);
        registry.Add(NoFieldsSecret::DESCRIPTOR);
    }

    DecodeResult Decode(const std::vector<uint8_t>& frame) const {
        return DecodeFrame(frame, registry, TEST_KEY);
    }

    template <class T>
    const T& DecodeOk(const std::vector<uint8_t>& frame) {
        last = Decode(frame);
        EXPECT_TRUE(last.Ok()) << last.dropReason;
        static const T empty;
        if (!last.Ok()) return empty;
        const T* message = last.message->As<T>();
        EXPECT_NE(message, nullptr);
        return message ? *message : empty;
    }

    MessageRegistry registry;
    DecodeResult last;
};

TEST_F(FrameCodecTest, EveryWireTypeRoundTripsAtItsBoundaries) {
    struct Values {
        uint8_t b;
        int16_t s;
        int32_t i;
        int64_t l;
        float f;
        std::string text;
        std::string more;
        int32_t tail;
    };
    const Values cases[] = {
        {0, 0, 0, 0, 0.0f, "a", "b", 0},
        {255, -1, 258, -1, -2.5f, "x", "Chào 恭喜 🎉", -7},
        {128, std::numeric_limits<int16_t>::min(), std::numeric_limits<int32_t>::max(),
         std::numeric_limits<int64_t>::min(), std::numeric_limits<float>::max(), std::string(255, 's'), "y",
         std::numeric_limits<int32_t>::min()},
    };
    for (const auto& v : cases) {
        AllTypes sent;
        sent.B = v.b;
        sent.S = v.s;
        sent.I = v.i;
        sent.L = v.l;
        sent.F = v.f;
        sent.Text = v.text;
        sent.More = v.more;
        sent.Tail = v.tail;
        const AllTypes& got = DecodeOk<AllTypes>(EncodeFrame(sent, TEST_KEY));
        EXPECT_EQ(got.B, v.b);
        EXPECT_EQ(got.S, v.s);
        EXPECT_EQ(got.I, v.i);
        EXPECT_EQ(got.L, v.l);
        EXPECT_EQ(got.F, v.f);
        EXPECT_EQ(got.Text, v.text);
        EXPECT_EQ(got.More, v.more);
        EXPECT_EQ(got.Tail, v.tail);
    }
}

TEST_F(FrameCodecTest, EncodesHeaderThenFieldsInDeclarationOrder) {
    AllTypes m;
    m.B = 1;
    m.S = 258;
    m.I = 258;
    m.L = -1;
    m.F = 1.0f;
    m.Text = "hi";
    m.More = "";
    m.Tail = 5;
    EXPECT_EQ(Hex(EncodeFrame(m, TEST_KEY)),
              "09 09 00 00 01 01 02 00 00 01 02 FF FF FF FF FF FF FF FF 3F 80 00 00 02 68 69 00 00 00 00 05");
    Note note;
    EXPECT_EQ(Hex(EncodeFrame(note, TEST_KEY)), "09 0A 00 07 00 00 00 00 00") << "Etc goes to byte 3";
}

TEST_F(FrameCodecTest, DroppedFramesSayWhyAndWhetherToLog) {
    struct Case {
        std::string_view what;
        std::vector<uint8_t> frame;
        bool silent;
        bool unknownKey;
    };
    const Case cases[] = {
        {"empty frame", {}, true, false},
        {"three bytes", Bytes("09 09 00"), true, false},
        {"unregistered key", Bytes("09 0D 00 00 01"), true, true},
        {"key uses 255: 0A 00 is 2550, not 09 FF", Bytes("0A 00 00 00"), true, true},
        {"numeric-first type with no payload", Bytes("09 09 00 00"), false, false},
        {"payload ends inside the short", Bytes("09 09 00 00 01 02"), false, false},
        {"payload ends inside the long", Bytes("09 09 00 00 01 00 02 00 00 00 03 FF FF"), false, false},
        {"payload used up before a string", Bytes("09 0B 00 00 00 00 00 05"), false, false},
        {"string runs past the end", Bytes("09 0B 00 00 00 00 00 05 03 61 62"), false, false},
        {"cipher text not whole blocks", Bytes("09 0B 01 00 00 00 00 05 02 61 62"), false, false},
        {"cipher text under another key",
         Concat(Bytes("09 0B 01 00"), AES::Encrypt(std::vector<uint8_t>{0, 0, 0, 5}, "another-key-0000")),
         false, false},
        {"numeric after an enciphered payload that ends early",
         Concat(Bytes("09 09 01 00"), AES::Encrypt(std::vector<uint8_t>{1, 2}, TEST_KEY)), false, false},
    };
    for (const auto& c : cases) {
        const DecodeResult result = Decode(c.frame);
        EXPECT_FALSE(result.Ok()) << c.what;
        EXPECT_FALSE(result.dropReason.empty()) << c.what;
        EXPECT_EQ(result.silent, c.silent) << c.what << ": " << result.dropReason;
        EXPECT_EQ(result.unknownKey, c.unknownKey) << c.what;
    }
}

TEST_F(FrameCodecTest, StringRulesEndTheWalkWithDefaultsAfter) {
    // Note is Text string, Count int; every frame here is delivered.
    struct Case {
        std::string_view what;
        std::string_view frame;
        std::string_view text;
        int32_t count;
    };
    const Case cases[] = {
        {"no payload: all defaults", "09 0A 00 00", "", 0},
        {"empty string: the int after it is not read", "09 0A 00 00 00 00 00 00 09", "", 0},
        {"length byte equal to the whole payload length", "09 0A 00 00 05 61 62 63 64", "", 0},
        {"length byte past the payload", "09 0A 00 00 FF 61", "", 0},
        {"two NULs inside the length", "09 0A 00 00 04 61 62 00 00 00 00 00 03", "ab", 3},
        {"NULs in the middle", "09 0A 00 00 03 61 00 62 00 00 00 01", "ab", 1},
        {"only NULs: empty, yet the walk goes on", "09 0A 00 00 02 00 00 00 00 00 04", "", 4},
        {"trailing bytes ignored, byte 3 ignored", "09 0A 00 7F 01 7A 00 00 00 02 EE EE", "z", 2},
    };
    for (const Case& c : cases) {
        const Note& note = DecodeOk<Note>(Bytes(c.frame));
        EXPECT_EQ(note.Text, c.text) << c.what;
        EXPECT_EQ(note.Count, c.count) << c.what;
    }
}

TEST_F(FrameCodecTest, OnlyByteTwoEqualToOneMeansEnciphered) {
    for (uint8_t flag : {0, 2, 0x81, 0xFF}) {
        const auto frame = Bytes("09 0A 00 00 01 7A 00 00 00 02");
        auto marked = frame;
        marked[2] = flag;
        const Note& note = DecodeOk<Note>(marked);
        EXPECT_EQ(note.Text, "z") << int(flag);
        EXPECT_FALSE(last.enciphered);
    }
}

TEST_F(FrameCodecTest, EncipheredTypesCarryWholeBlocksThatDecipherBack) {
    Secret sent;
    sent.Code = 258;
    sent.Word = "mật khẩu";
    const auto frame = EncodeFrame(sent, TEST_KEY);
    EXPECT_EQ(Hex({frame.begin(), frame.begin() + 4}), "09 0B 01 00");
    EXPECT_EQ((frame.size() - 4) % 16, 0u);
    EXPECT_GE(frame.size() - 4, 16u);
    const Secret& got = DecodeOk<Secret>(frame);
    EXPECT_TRUE(last.enciphered);
    EXPECT_EQ(last.dispatchKey, 9 * 255 + 11);
    EXPECT_EQ(got.Code, 258);
    EXPECT_EQ(got.Word, "mật khẩu");
    EXPECT_EQ(EncodeFrame(sent, TEST_KEY), frame) << "no per-message vector: equal payloads, equal frames";
}

TEST_F(FrameCodecTest, EncipheredTypeWithoutFieldsIsItsBareHeader) {
    const auto frame = EncodeFrame(NoFieldsSecret{}, TEST_KEY);
    EXPECT_EQ(Hex(frame), "09 0C 01 00");
    DecodeOk<NoFieldsSecret>(frame);
}

TEST_F(FrameCodecTest, TypeWithoutHeaderIsNotSent) {
    EXPECT_TRUE(EncodeFrame(Headerless{}, TEST_KEY).empty());
    EXPECT_FALSE(Headerless{}.ToBytes().has_value());
}

TEST_F(FrameCodecTest, DescriptorsReadAndWriteFieldsByName) {
    AllTypes m;
    const MessageDescriptor& type = m.Descriptor();
    ASSERT_NE(type.FindField("Text"), nullptr);
    EXPECT_EQ(type.FindField("text"), nullptr);
    SetField(m, *type.FindField("Text"), std::string("abc"));
    SetField(m, *type.FindField("L"), int64_t{-9});
    EXPECT_EQ(m.Text, "abc");
    EXPECT_EQ(std::get<int64_t>(GetField(m, *type.FindField("L"))), -9);
    EXPECT_EQ(type.FindField("F")->type, FieldType::Float);
}

TEST(MessageRegistryTest, KeysAreCategoryTimes255PlusFlag) {
    MessageRegistry registry;
    registry.Add(AllTypes::DESCRIPTOR);
    registry.Add(AllTypes::DESCRIPTOR);  // the same type again changes nothing
    EXPECT_EQ(registry.Size(), 1u);
    EXPECT_EQ(registry.Find(9 * 255 + 9), &AllTypes::DESCRIPTOR);
    EXPECT_EQ(registry.Find(9 * 256 + 9), nullptr);
    EXPECT_EQ(DispatchKey(1, 1), 256);
    EXPECT_EQ(DispatchKey(2, 1), 511);
    EXPECT_EQ(DispatchKey(255, 255), 65280);
}

#ifndef NDEBUG
TEST(MessageRegistryDeathTest, SecondTypeUnderOneKeyIsAProgrammingError) {
    static constinit const MessageDescriptor clash{"Clash", HeaderAttr{MessageType::INCOMING, 9, 9, false, 0},
                                                   NOTE_FIELDS, &Note::Create};
    MessageRegistry registry;
    registry.Add(AllTypes::DESCRIPTOR);
    EXPECT_DEATH(registry.Add(clash), "share one dispatch key");
}
#endif

}  // namespace
}  // namespace Pexa
