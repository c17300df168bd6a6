#include "shell/ZERVCopyrights.h"

#include "platform/ui/Text.h"

void ZERVCopyrights::Start() {
    if (auto* label = GetComponent<platform::Text>()) label->SetText(NOTICE);
}
