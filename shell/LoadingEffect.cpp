#include "shell/LoadingEffect.h"

#include <algorithm>
#include <string_view>

#include "data/LanguageManager.h"
#include "platform/ui/RectTransform.h"

void LoadingEffect::OnEnable() {
    ind = 0;
    if (!key.empty()) FollowLanguage();
    StartCoroutine(_Animate());
}

void LoadingEffect::FollowLanguage() {
    std::string word = LanguageManager::instance()->GetStringByKey(key);
    for (std::string_view ending : {"\xE2\x80\xA6", "..."})  // "…" or "..."
        if (word.size() >= ending.size() &&
            word.compare(word.size() - ending.size(), ending.size(), ending) == 0)
            word.resize(word.size() - ending.size());
    if (word.empty()) return;
    for (size_t i = 0; i < state.size(); ++i) state[i] = word + std::string(i, '.');
    if (!text) return;
    text->SetText(state.back());
    if (platform::RectTransform* rect = text->GetRect())
        rect->SetSizeWithCurrentAnchors(false, std::max(rect->GetSize().x, text->PreferredWidth()));
    text->SetText(state.front());
}

void LoadingEffect::OnDisable() {
    StopAllCoroutines();
}

void LoadingEffect::StopEffect() {
    StopAllCoroutines();
}

platform::Task LoadingEffect::_Animate() {
    while (true) {
        co_await platform::WaitForSeconds(STEP_SECONDS);
        if (text) text->SetText(state[ind]);
        ind = (ind + 1) % static_cast<int>(state.size());
    }
}
