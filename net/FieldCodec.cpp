#include "net/FieldCodec.h"

#include <cassert>

namespace Pexa {

namespace {
template <class T>
T& FieldRef(BaseMessage& message, const FieldDescriptor& field) {
    assert(field.type == FieldTypeOf<T>() && "field descriptor type does not match the member");
    return *static_cast<T*>(field.access(message));
}
}  // namespace

std::string_view FieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Byte:
            return "byte";
        case FieldType::Short:
            return "short";
        case FieldType::Int:
            return "int";
        case FieldType::Long:
            return "long";
        case FieldType::Float:
            return "float";
        case FieldType::String:
            return "string";
    }
    return "?";
}

size_t FieldWidth(FieldType type) {
    switch (type) {
        case FieldType::Byte:
            return 1;
        case FieldType::Short:
            return 2;
        case FieldType::Int:
            return 4;
        case FieldType::Long:
            return 8;
        case FieldType::Float:
            return 4;
        case FieldType::String:
            return 0;
    }
    return 0;
}

FieldValue GetField(const BaseMessage& message, const FieldDescriptor& field) {
    auto& m = const_cast<BaseMessage&>(message);
    switch (field.type) {
        case FieldType::Byte:
            return FieldRef<uint8_t>(m, field);
        case FieldType::Short:
            return FieldRef<int16_t>(m, field);
        case FieldType::Int:
            return FieldRef<int32_t>(m, field);
        case FieldType::Long:
            return FieldRef<int64_t>(m, field);
        case FieldType::Float:
            return FieldRef<float>(m, field);
        case FieldType::String:
            return FieldRef<std::string>(m, field);
    }
    return {};
}

void SetField(BaseMessage& message, const FieldDescriptor& field, const FieldValue& value) {
    assert(value.index() == static_cast<size_t>(field.type) && "value type does not match the field");
    std::visit([&](const auto& v) { FieldRef<std::decay_t<decltype(v)>>(message, field) = v; }, value);
}

}  // namespace Pexa
