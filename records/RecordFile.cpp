// Opening a record file: the size cap, text checks and the choice of reader. The content
// decides where it is plain ("(" starts an SGF, a Piskvork header or an "x,y" line a .psq,
// "h8" a move text); the name's extension decides otherwise, so that a damaged file gets the
// message of the format it claims to be.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/services/AtomicFile.h"
#include "records/FormatText.h"
#include "records/RecordFormats.h"

namespace records {
namespace {

enum class Format { Psq, Sgf, MoveText, Unknown };

Format FormatByContent(std::string_view text) {
    std::string_view body = Trim(text);
    if (body.empty()) return Format::Unknown;
    if (body.front() == '(') return Format::Sgf;
    std::string_view first = Trim(body.substr(0, body.find_first_of("\r\n")));
    std::string lower;
    for (char c : first.substr(0, 9)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "piskvorky") return Format::Psq;
    size_t comma = first.find(',');
    auto digitsOnly = [](std::string_view s) {
        s = Trim(s);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
        return !s.empty() && std::all_of(s.begin(), s.end(),
                                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (comma != std::string_view::npos) {
        std::string_view rest = first.substr(comma + 1);
        if (digitsOnly(first.substr(0, comma)) && digitsOnly(rest.substr(0, rest.find(','))))
            return Format::Psq;
        // "15x15, ..." without the program's name
        std::string_view size = Trim(first.substr(0, comma));
        size_t x = size.find_first_of("xX");
        if (x != std::string_view::npos && digitsOnly(size.substr(0, x)) && digitsOnly(size.substr(x + 1)))
            return Format::Psq;
    }
    if (body.size() >= 2 && std::isalpha(static_cast<unsigned char>(body[0])) &&
        std::isdigit(static_cast<unsigned char>(body[1])))
        return Format::MoveText;
    return Format::Unknown;
}

Format FormatByExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".psq") return Format::Psq;
    if (ext == ".sgf") return Format::Sgf;
    if (ext == ".txt") return Format::MoveText;
    return Format::Unknown;
}

// Control bytes other than line breaks and tabs do not occur in record text.
bool LooksBinary(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return true;  // UTF-16
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x09 || (b > 0x0D && b < 0x20 && b != 0x1A) || b == 0x7F) return true;
    }
    return false;
}

}  // namespace

ImportResult ReadRecordFile(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return {std::nullopt, "cannot open " + path + ": there is no such file"};
    if (std::filesystem::is_directory(status))
        return {std::nullopt, "cannot open " + path + ": it is a folder"};
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > MAX_FILE_BYTES)
        return {std::nullopt,
                "the file is " + std::to_string(size) + " bytes, more than a record can be (1 MB)"};
    platform::FileContents contents = platform::ReadFileContents(path);
    if (!contents.bytes)
        return {std::nullopt, "cannot read " + path + ": " +
                                  std::error_code(contents.error, std::generic_category()).message()};
    std::string_view bytes = *contents.bytes;
    if (bytes.size() > MAX_FILE_BYTES)  // grew since it was measured
        return {std::nullopt, "the file is more than a record can be (1 MB)"};
    if (Trim(SkipByteOrderMark(bytes)).empty()) return {std::nullopt, "the file is empty"};
    if (LooksBinary(bytes)) return {std::nullopt, "the file is not a text file, so it is no record"};

    Format format = FormatByContent(SkipByteOrderMark(bytes));
    if (format == Format::Unknown) format = FormatByExtension(path);
    switch (format) {
        case Format::Psq:
            return ReadPsq(bytes);
        case Format::Sgf:
            return ReadSgf(bytes);
        case Format::MoveText:
            return ReadMoveText(bytes);
        case Format::Unknown:
            break;
    }
    return {std::nullopt,
            "the file is no record this game can open (a .psq, an .sgf or a move text such as h8 i9)"};
}

}  // namespace records
