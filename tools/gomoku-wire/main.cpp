// gomoku-wire: makes the game-server protocol visible.
//   gomoku-wire encode MESSAGE [FIELD=VALUE ...] [--key KEY]
//   gomoku-wire decode HEX... [--key KEY] [--outgoing]
//   gomoku-wire list
// Exit status: 0 done, 1 the frame was dropped, 2 bad usage.

#include <cctype>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "net/FrameCodec.h"
#include "online/messages/Catalogue.h"
#include "tools/gomoku-wire/FieldText.h"

namespace {

using namespace Pexa;
using Pexa::Wire::FieldJson;
using Pexa::Wire::ParseFieldValue;

constexpr int EXIT_DROPPED = 1;
constexpr int EXIT_USAGE = 2;

struct Arguments {
    std::vector<std::string> words;
    std::optional<std::string> key;
    bool outgoing = false;
};

// A mistake in a name or a value: say what is wrong, without the whole usage.
int Fail(const std::string& problem) {
    std::cerr << "gomoku-wire: " << problem << "\n";
    return EXIT_USAGE;
}

int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "gomoku-wire: " << problem << "\n";
    std::cerr << "usage: gomoku-wire encode MESSAGE [FIELD=VALUE ...] [--key KEY]\n"
                 "       gomoku-wire decode HEX... [--key KEY] [--outgoing]\n"
                 "       gomoku-wire list\n";
    return EXIT_USAGE;
}

std::optional<Arguments> Parse(int argc, char** argv, std::string& problem) {
    Arguments arguments;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--key") {
            if (i + 1 >= argc) {
                problem = "--key needs a value";
                return std::nullopt;
            }
            arguments.key = argv[++i];
        } else if (word.rfind("--key=", 0) == 0) {
            arguments.key = word.substr(6);
        } else if (word == "--outgoing") {
            arguments.outgoing = true;
        } else if (word.rfind("--", 0) == 0) {
            problem = "unknown option \"" + word + "\"";
            return std::nullopt;
        } else {
            arguments.words.push_back(word);
        }
    }
    return arguments;
}

std::string HexText(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[4];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : " %02X", b);
        text += pair;
    }
    return text;
}

// Pairs of hex digits, spaces anywhere: "03 02 00 00" or "03020000".
std::optional<std::vector<uint8_t>> ParseHex(const std::vector<std::string>& words) {
    std::string digits;
    for (const auto& word : words)
        for (char c : word)
            if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string FieldList(const MessageDescriptor& type) {
    std::string text;
    for (const FieldDescriptor& field : type.fields) {
        if (!text.empty()) text += ", ";
        text += std::string(field.name) + " " + std::string(FieldTypeName(field.type));
    }
    return text;
}

int Encode(const Arguments& arguments) {
    if (arguments.words.empty()) return Usage("encode needs a message name");
    const MessageDescriptor* type = FindMessageType(arguments.words[0]);
    if (!type) return Fail("unknown message \"" + arguments.words[0] + "\" (see gomoku-wire list)");
    auto message = type->create();
    for (size_t i = 1; i < arguments.words.size(); ++i) {
        const std::string& assignment = arguments.words[i];
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos) return Fail("expected FIELD=VALUE, got \"" + assignment + "\"");
        const std::string name = assignment.substr(0, equals);
        const FieldDescriptor* field = type->FindField(name);
        if (!field)
            return Fail("unknown field \"" + name + "\" of " + std::string(type->name) +
                        " (fields: " + FieldList(*type) + ")");
        const auto value = ParseFieldValue(field->type, std::string_view(assignment).substr(equals + 1));
        if (!value)
            return Fail("\"" + assignment.substr(equals + 1) + "\" is not a " +
                        std::string(FieldTypeName(field->type)) + " value for " + name);
        SetField(*message, *field, *value);
    }
    if (type->header->Encrypt && !arguments.key)
        return Fail(std::string(type->name) + " is enciphered: give --key KEY");
    std::cout << HexText(EncodeFrame(*message, arguments.key.value_or(""))) << "\n";
    return 0;
}

int Decode(const Arguments& arguments) {
    const auto frame = ParseHex(arguments.words);
    if (!frame || frame->empty()) return Fail("decode needs whole hex bytes, e.g. 03 02 00 00 07 08");
    const MessageRegistry& registry = arguments.outgoing ? ServerRegistry() : ClientRegistry();
    const DecodeResult result = DecodeFrame(*frame, registry, arguments.key.value_or(""));
    if (!result.Ok()) {
        // Without a key a cipher text cannot decipher; an empty payload needs none.
        const bool keyMissing = result.enciphered && !arguments.key && frame->size() > HEADER_SIZE;
        std::cout << "dropped" << (result.silent ? " (silently)" : "") << ": " << result.dropReason
                  << (keyMissing ? " (no --key given)" : "") << "\n";
        return EXIT_DROPPED;
    }
    const MessageDescriptor& type = result.message->Descriptor();
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const FieldDescriptor& field : type.fields)
        fields[std::string(field.name)] = FieldJson(GetField(*result.message, field));
    const nlohmann::ordered_json json{{"name", type.name},
                                      {"key", result.dispatchKey},
                                      {"enciphered", result.enciphered},
                                      {"fields", fields}};
    std::cout << json.dump(2) << "\n";
    return 0;
}

int List() {
    for (const MessageDescriptor* type : Catalogue()) {
        const HeaderAttr& header = *type->header;
        std::printf("%-24s %-9s category %u flag %2u key %3d %-10s %s\n", std::string(type->name).c_str(),
                    header.Type == MessageType::INCOMING ? "INCOMING" : "OUTCOMING", header.Category,
                    header.Flag, DispatchKey(header), header.Encrypt ? "enciphered" : "plain",
                    FieldList(*type).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("");
    const std::string command = argv[1];
    std::string problem;
    const auto arguments = Parse(argc, argv, problem);
    if (!arguments) return Usage(problem);
    if (command == "encode") return Encode(*arguments);
    if (command == "decode") return Decode(*arguments);
    if (command == "list") return List();
    return Usage(command == "--help" || command == "-h" ? "" : "unknown command \"" + command + "\"");
}
