#include "online/RankingRow.h"

#include <algorithm>
#include <cctype>

#include "online/APIService.h"
#include "online/InviteJoinRoomDialog.h"
#include "online/RankingDialog.h"
#include "platform/text/Utf8.h"
#include "services/FBManager.h"

bool RankingRow::IsCountryCode(const std::string& code) {
    return code.size() >= 2 && code.size() <= 3 &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool RankingRow::IsPictureId(const std::string& fbId) {
    // 19 digits still fit a signed 64-bit id; longer ones cannot be one.
    return !fbId.empty() && fbId.size() <= 19 && fbId != "0" &&
           std::all_of(fbId.begin(), fbId.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

void RankingRow::FitName() {
    // Wide letters ("WWWW…") can outgrow the column before the character limit does: cut
    // further, a character at a time, until the name clears the wins.
    float width = userName->GetRect()->GetSize().x;
    std::string text = userName->GetText();
    while (!text.empty() && userName->PreferredWidth() > width) {
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, "…") == 0) text.resize(text.size() - 3);
        text.resize(platform::utf8::PreviousBoundary(text, text.size()));
        userName->SetText(text + "…");
    }
}

void RankingRow::Render(int place, const std::string& countryCode, const std::string& name, long long wins,
                        const std::string& fbId) {
    const platform::SpritePtr medals[] = {parent ? parent->medal1 : nullptr,
                                          parent ? parent->medal2 : nullptr,
                                          parent ? parent->medal3 : nullptr};
    bool medal = place >= 1 && place <= 3;
    if (rank) {
        rank->GetGameObject()->SetActive(!medal);
        rank->SetText(std::to_string(place));
    }
    if (rankImage) {
        rankImage->GetGameObject()->SetActive(medal);
        if (medal) rankImage->sprite = medals[place - 1];
    }
    if (userName) {
        userName->SetText(ShortDisplayName(name, MAX_NAME_CHARACTERS));
        FitName();
    }
    if (win) win->SetText(std::to_string(wins));

    platform::WeakRef<RankingRow> self(this);
    if (country && IsCountryCode(countryCode)) {
        APIService::instance()->GetCountryFlag(countryCode, [self](platform::TexturePtr flag) {
            if (RankingRow* row = self.Get(); row && flag)
                row->country->sprite = platform::Sprite::FromTexture(flag);
        });
    }
    if (avatar && IsPictureId(fbId)) {
        FBManager::instance()->LoadAvatarUser(fbId, [self](platform::TexturePtr picture) {
            if (RankingRow* row = self.Get(); row && picture)
                row->avatar->sprite = platform::Sprite::FromTexture(picture);
        });
    }
}
