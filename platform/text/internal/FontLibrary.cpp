#include "platform/text/internal/FontLibrary.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/Log.h"

namespace platform {

namespace {

struct FaceFile {
    std::string path;
    int index = 0;
};

struct OpenFont {
    TTF_Font* font = nullptr;
    int size = 0;
};

std::map<std::pair<FontFace, bool>, OpenFont>& Fonts() {
    static std::map<std::pair<FontFace, bool>, OpenFont> fonts;
    return fonts;
}

const char* FamilyName(FontFace face) {
    switch (face) {
        case FontFace::JP:
            return "Noto Sans CJK JP";
        case FontFace::KR:
            return "Noto Sans CJK KR";
        case FontFace::SC:
            return "Noto Sans CJK SC";
        case FontFace::TC:
            return "Noto Sans CJK TC";
        case FontFace::Emoji:
            return "Noto Color Emoji";
    }
    return "Noto Sans CJK JP";
}

// Looks the face up by family name; fontconfig also tells which face of a collection it is.
std::optional<FaceFile> FindFace(FontFace face, bool bold) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FamilyName(face)));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        bold && face != FontFace::Emoji ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FaceFile> found;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // fontconfig answers with its best substitute when the family is missing: refuse that.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)) == FamilyName(face) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        // Asked for bold, fontconfig may answer with the regular face of the family.
        if (!bold || face == FontFace::Emoji || weight >= FC_WEIGHT_DEMIBOLD)
            found = FaceFile{reinterpret_cast<char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}

bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Debug::LogError(std::string("SDL_ttf: ") + TTF_GetError());
        return false;
    }
    // Fonts stay open for the whole run and close at exit, so leak checkers stay quiet.
    // The table exists before the handler is registered, so it outlives the handler.
    Fonts();
    static const bool closeAtExit = (std::atexit([] { FontLibrary::CloseAll(); }), true);
    (void)closeAtExit;
    return true;
}

}  // namespace

FontFace FaceForLanguage(const std::string& code) {
    if (code == "cn") return FontFace::SC;
    if (code == "tw") return FontFace::TC;
    if (code == "kr") return FontFace::KR;
    return FontFace::JP;  // jp, and en/vi/ru: the JP face draws Latin punctuation half-width
}

int FontLibrary::EmojiStrikeSize() {
    return 109;
}

TTF_Font* FontLibrary::Get(FontFace face, bool bold, int pixelSize) {
    if (!EnsureTtf()) return nullptr;
    if (face == FontFace::Emoji) {
        bold = false;
        pixelSize = EmojiStrikeSize();
    }
    pixelSize = std::max(pixelSize, 1);
    auto key = std::make_pair(face, bold);
    auto& fonts = Fonts();
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        OpenFont open;
        std::optional<FaceFile> file = FindFace(face, bold);
        // A missing bold face falls back to the regular face drawn emboldened.
        bool emboldened = !file && bold;
        if (emboldened) file = FindFace(face, false);
        if (file) {
            open.font = TTF_OpenFontIndex(file->path.c_str(), pixelSize, file->index);
            open.size = pixelSize;
            if (!open.font) Debug::LogWarning("cannot open font " + file->path + ": " + TTF_GetError());
            if (open.font && emboldened) TTF_SetFontStyle(open.font, TTF_STYLE_BOLD);
        } else {
            Debug::LogWarning(std::string("font not installed: ") + FamilyName(face));
        }
        it = fonts.emplace(key, open).first;
    }
    OpenFont& open = it->second;
    if (open.font && open.size != pixelSize) {
        TTF_SetFontSize(open.font, pixelSize);
        open.size = pixelSize;
    }
    return open.font;
}

void FontLibrary::CloseAll() {
    for (auto& [key, open] : Fonts())
        if (open.font) TTF_CloseFont(open.font);
    Fonts().clear();
    if (TTF_WasInit()) TTF_Quit();
    FcFini();
}

bool IsEmojiCodepoint(char32_t c) {
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1F2FF) ||
           c == 0x2B50 || c == 0x2B55 || c == 0x2764;
}

}  // namespace platform
