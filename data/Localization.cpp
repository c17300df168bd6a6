#include "data/Localization.h"

#include "data/LanguageManager.h"

void Localization::Start() {
    LanguageManager::instance()->AddLocalization(this);
    registered = true;
    text = GetComponent<platform::Text>();
    OnLanguageChanged();
}

void Localization::OnLanguageChanged() {
    if (text) text->SetText(LanguageManager::instance()->GetStringByKey(key));
}

void Localization::SetKey(std::string newKey) {
    key = std::move(newKey);
    OnLanguageChanged();
}

void Localization::Destroy() {
    if (!registered) return;
    registered = false;
    if (LanguageManager::HasInstance()) LanguageManager::instance()->RemoveLocalization(this);
}

void Localization::OnDestroy() {
    Destroy();
}
