#pragma once
// Single-line UTF-8 text entry with IME composition. Editing keys: Backspace, Delete, Left,
// Right, Home, End; Enter submits (onSubmit with the text) and ends editing (onEndEdit).
#include <string>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform {

class InputField : public Selectable {
public:
    Text* textComponent = nullptr;  // shows the text being edited
    Text* placeholder = nullptr;    // shown while empty
    int characterLimit = 0;         // in UTF-16 code units; 0 = none
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    void SetText(std::string value);  // fires onValueChanged when it changes
    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // Fed by the backend / scripted driver while focused.
    void InsertText(const std::string& utf8);
    void SetComposition(const std::string& utf8);  // IME pre-edit text, not yet committed
    void KeyBackspace();
    void KeyDelete();
    void KeyLeft();
    void KeyRight();
    void KeyHome();
    void KeyEnd();
    void KeyEnter();
    size_t Caret() const { return caret; }  // byte offset in text, always at a character boundary
    const std::string& Composition() const { return composition; }
    void OnPointerClick() override;

    static InputField* Focused();

protected:
    void OnDisable() override;
    void Start() override;

private:
    void Insert(std::string_view utf8);
    void Refresh();  // shows text (with the composition at the caret) or the placeholder

    std::string text;
    std::string composition;
    size_t caret = 0;
    bool focused = false;
};

}  // namespace platform
