#pragma once
// One line of the ranking list: place (a medal for the first three), country flag, profile
// picture, name and wins. Flag and picture arrive later through their caches; a row that is
// gone by then is skipped.
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class RankingDialog;

class RankingRow : public platform::Component {
public:
    static constexpr size_t MAX_NAME_CHARACTERS = 20;

    RankingDialog* parent = nullptr;
    platform::Text* rank = nullptr;
    platform::Image* rankImage = nullptr;
    platform::Image* avatar = nullptr;
    platform::Text* userName = nullptr;
    platform::Text* win = nullptr;
    platform::Image* country = nullptr;

    void Render(int place, const std::string& countryCode, const std::string& name, long long wins,
                const std::string& fbId);

    // Country codes the flag service knows are two or three ASCII letters; anything else
    // keeps the neutral flag without a request.
    static bool IsCountryCode(const std::string& code);
    // A social id worth a picture request: decimal digits, not "0".
    static bool IsPictureId(const std::string& fbId);

private:
    void FitName();
};
