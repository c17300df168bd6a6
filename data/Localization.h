#pragma once
// Placed on a text label: keeps the label's text in the current language.
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

class Localization : public platform::Component {
public:
    std::string key;                 // set by the scene
    platform::Text* text = nullptr;  // the label on the same object, found at start

    void OnLanguageChanged();
    // Unregisters from the language manager (also done when the object is destroyed).
    void Destroy();
    // Changes the key and relabels at once.
    void SetKey(std::string newKey);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered = false;
};
