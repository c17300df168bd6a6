#include "shell/ZERVCopyrights.h"

#include "data/LanguageManager.h"
#include "platform/ui/Text.h"

void ZERVCopyrights::Start() {
    if (auto* label = GetComponent<platform::Text>())
        label->SetText(LanguageManager::instance()->GetStringByKey(KEY));
}
