#pragma once

// Field descriptors: one table per message type names its public fields in wire order, with
// their wire type and how to reach them. The same table serves encoding, decoding and tools
// that list, print or set fields by name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Pexa {

class BaseMessage;

enum class FieldType : uint8_t { Byte, Short, Int, Long, Float, String };

// Any field's value, alternatives in FieldType order.
using FieldValue = std::variant<uint8_t, int16_t, int32_t, int64_t, float, std::string>;

std::string_view FieldTypeName(FieldType type);

// Encoded width of a numeric field; 0 for String (its width depends on the value).
size_t FieldWidth(FieldType type);

template <class T>
constexpr FieldType FieldTypeOf() {
    if constexpr (std::is_same_v<T, uint8_t>)
        return FieldType::Byte;
    else if constexpr (std::is_same_v<T, int16_t>)
        return FieldType::Short;
    else if constexpr (std::is_same_v<T, int32_t>)
        return FieldType::Int;
    else if constexpr (std::is_same_v<T, int64_t>)
        return FieldType::Long;
    else if constexpr (std::is_same_v<T, float>)
        return FieldType::Float;
    else {
        static_assert(std::is_same_v<T, std::string>, "a message field must be a wire type");
        return FieldType::String;
    }
}

struct FieldDescriptor {
    std::string_view name;
    FieldType type;
    // Address of the field inside a message of the owning type; points to the C++ type that
    // matches `type` (uint8_t, int16_t, int32_t, int64_t, float or std::string).
    void* (*access)(BaseMessage& message);

    const void* Address(const BaseMessage& message) const {
        return access(const_cast<BaseMessage&>(message));
    }
};

namespace detail {
template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};
}  // namespace detail

// Descriptor of the field `Member`, e.g. MakeField<&TurnRequest::TurnX>("TurnX").
template <auto Member>
constexpr FieldDescriptor MakeField(std::string_view name) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using Class = typename Traits::Class;
    return FieldDescriptor{name, FieldTypeOf<typename Traits::Type>(), [](BaseMessage& message) -> void* {
                               return &(static_cast<Class&>(message).*Member);
                           }};
}

// Keeps the wire name and the member name the same by construction. PEXA_MESSAGE
// (BaseMessage.h) writes these for a declared message; this form is for hand-built tables.
#define PEXA_FIELD(Class, Member) ::Pexa::MakeField<&Class::Member>(#Member)

// Reads or writes a field through its descriptor. SetField asserts the value's type matches.
FieldValue GetField(const BaseMessage& message, const FieldDescriptor& field);
void SetField(BaseMessage& message, const FieldDescriptor& field, const FieldValue& value);

}  // namespace Pexa
