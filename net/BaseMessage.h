#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "net/FieldCodec.h"
#include "net/HeaderAttr.h"

namespace Pexa {

class BaseMessage;

namespace detail {
// The field table of a PEXA_MESSAGE type, one array per type for its descriptor to span.
template <class M>
inline constexpr auto FIELD_TABLE = M::DescribeFields();
}  // namespace detail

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

// Base of the concrete messages: ties a class to its static DESCRIPTOR. A message declared
// with PEXA_MESSAGE gets DESCRIPTOR built from that declaration; a class may instead declare
// its own `static const MessageDescriptor DESCRIPTOR`, which hides this one (tests do, for
// types the macro does not describe, such as one without a header).
template <class Derived>
class TypedMessage : public BaseMessage {
public:
    // Declared before DESCRIPTOR: its initializer takes the address.
    static std::unique_ptr<BaseMessage> Create() { return std::make_unique<Derived>(); }

    // Instantiated only where used, when Derived is complete.
    static constexpr MessageDescriptor DESCRIPTOR{Derived::NAME, Derived::HEADER,
                                                  detail::FIELD_TABLE<Derived>, &TypedMessage::Create};

    const MessageDescriptor& Descriptor() const override { return Derived::DESCRIPTOR; }

protected:
    using Self = Derived;
};

}  // namespace Pexa

// Declares a message inside its class body: the name, the header descriptor, and the fields
// in wire order as (C++ type, name) pairs. Each field becomes a public member at its default
// (0 or empty) and an entry of the field table, so the member and its wire order cannot
// drift apart. Named codes stay ordinary constants beside the macro.
//
//     class TurnRequest : public TypedMessage<TurnRequest> {
//     public:
//         PEXA_MESSAGE(TurnRequest, OutgoingHeader(GoConst::Category::GAME, GoConst::GameFlag::TURN),
//             (uint8_t, TurnX),
//             (uint8_t, TurnY))
//     };
//
// Up to 16 fields; a field list may be empty.
#define PEXA_MESSAGE(Name, header, ...)                                                         \
    static_assert(std::is_same_v<Name, Self>, "PEXA_MESSAGE must name the class it stands in"); \
    static constexpr std::string_view NAME = #Name;                                             \
    static constexpr std::optional<::Pexa::HeaderAttr> HEADER = header;                         \
    PEXA_DETAIL_FOR_EACH(PEXA_DETAIL_MEMBER, __VA_ARGS__)                                       \
    static constexpr auto DescribeFields() {                                                    \
        return std::array<::Pexa::FieldDescriptor, PEXA_DETAIL_COUNT(__VA_ARGS__)>{             \
            PEXA_DETAIL_FOR_EACH(PEXA_DETAIL_FIELD, __VA_ARGS__)};                              \
    }

#define PEXA_DETAIL_MEMBER(Type, Member) Type Member{};
#define PEXA_DETAIL_FIELD(Type, Member) ::Pexa::MakeField<&Self::Member>(#Member),

// A plain fixed-arity loop over the (type, name) pairs: cheap to expand in every unit.
#define PEXA_DETAIL_COUNT(...) \
    PEXA_DETAIL_PICK(__VA_ARGS__ __VA_OPT__(, ) 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define PEXA_DETAIL_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
#define PEXA_DETAIL_CAT(a, b) PEXA_DETAIL_CAT_(a, b)
#define PEXA_DETAIL_CAT_(a, b) a##b
#define PEXA_DETAIL_FOR_EACH(M, ...) \
    PEXA_DETAIL_CAT(PEXA_DETAIL_EACH_, PEXA_DETAIL_COUNT(__VA_ARGS__))(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_0(M, ...)
#define PEXA_DETAIL_EACH_1(M, x) M x
#define PEXA_DETAIL_EACH_2(M, x, ...) M x PEXA_DETAIL_EACH_1(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_3(M, x, ...) M x PEXA_DETAIL_EACH_2(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_4(M, x, ...) M x PEXA_DETAIL_EACH_3(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_5(M, x, ...) M x PEXA_DETAIL_EACH_4(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_6(M, x, ...) M x PEXA_DETAIL_EACH_5(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_7(M, x, ...) M x PEXA_DETAIL_EACH_6(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_8(M, x, ...) M x PEXA_DETAIL_EACH_7(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_9(M, x, ...) M x PEXA_DETAIL_EACH_8(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_10(M, x, ...) M x PEXA_DETAIL_EACH_9(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_11(M, x, ...) M x PEXA_DETAIL_EACH_10(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_12(M, x, ...) M x PEXA_DETAIL_EACH_11(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_13(M, x, ...) M x PEXA_DETAIL_EACH_12(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_14(M, x, ...) M x PEXA_DETAIL_EACH_13(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_15(M, x, ...) M x PEXA_DETAIL_EACH_14(M, __VA_ARGS__)
#define PEXA_DETAIL_EACH_16(M, x, ...) M x PEXA_DETAIL_EACH_15(M, __VA_ARGS__)
