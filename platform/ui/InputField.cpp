#include "platform/ui/InputField.h"

#include "platform/scene/Object.h"
#include "platform/text/Utf8.h"

namespace platform {

namespace {
WeakRef<InputField> focusedField;

// A single-line field keeps line breaks and other control characters out of its text.
std::string SingleLine(std::string_view utf8) {
    std::string clean = utf8::Sanitize(utf8);
    std::erase_if(clean, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return clean;
}
}  // namespace

InputField* InputField::Focused() {
    return focusedField.Get();
}

void InputField::SetText(std::string value) {
    std::string clean = SingleLine(value);
    if (characterLimit > 0) clean = std::string(utf8::PrefixWithinUtf16(clean, characterLimit));
    caret = std::min(caret, clean.size());
    while (caret > 0 && caret < clean.size() && (static_cast<unsigned char>(clean[caret]) & 0xC0) == 0x80)
        --caret;
    bool changed = clean != text;
    text = std::move(clean);
    Refresh();
    if (changed) onValueChanged.Invoke(text);
}

void InputField::Insert(std::string_view utf8) {
    std::string clean = SingleLine(utf8);
    if (characterLimit > 0) {
        size_t used = utf8::Utf16Length(text);
        size_t room = used >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - used;
        clean = std::string(utf8::PrefixWithinUtf16(clean, room));
    }
    if (clean.empty()) return;
    text.insert(caret, clean);
    caret += clean.size();
    Refresh();
    onValueChanged.Invoke(text);
}

void InputField::InsertText(const std::string& utf8) {
    if (!focused || !interactable) return;
    composition.clear();
    Insert(utf8);
    Refresh();
}

void InputField::SetComposition(const std::string& utf8) {
    if (!focused || !interactable) return;
    composition = SingleLine(utf8);
    Refresh();
}

void InputField::KeyBackspace() {
    if (!focused || !interactable || !composition.empty() || caret == 0) return;
    size_t start = utf8::PreviousBoundary(text, caret);
    text.erase(start, caret - start);
    caret = start;
    Refresh();
    onValueChanged.Invoke(text);
}

void InputField::KeyDelete() {
    if (!focused || !interactable || !composition.empty() || caret >= text.size()) return;
    size_t end = utf8::NextBoundary(text, caret);
    text.erase(caret, end - caret);
    Refresh();
    onValueChanged.Invoke(text);
}

void InputField::KeyLeft() {
    if (focused && composition.empty()) caret = utf8::PreviousBoundary(text, caret);
}
void InputField::KeyRight() {
    if (focused && composition.empty()) caret = utf8::NextBoundary(text, caret);
}
void InputField::KeyHome() {
    if (focused && composition.empty()) caret = 0;
}
void InputField::KeyEnd() {
    if (focused && composition.empty()) caret = text.size();
}

void InputField::KeyEnter() {
    if (!focused) return;
    if (!composition.empty()) return;  // Enter commits the IME's pre-edit text first
    std::string submitted = text;
    onSubmit.Invoke(submitted);
    DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (!interactable || !IsActiveAndEnabled()) return;
    if (InputField* other = Focused(); other && other != this) other->DeactivateInputField();
    focusedField = WeakRef<InputField>(this);
    if (!focused) caret = text.size();
    focused = true;
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    focused = false;
    composition.clear();
    if (Focused() == this) focusedField = WeakRef<InputField>();
    Refresh();
    std::string ended = text;
    onEndEdit.Invoke(ended);
}

void InputField::OnPointerClick() {
    if (interactable) ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::Start() {
    Refresh();
}

void InputField::Refresh() {
    std::string shown = text;
    if (!composition.empty()) shown.insert(std::min(caret, shown.size()), composition);
    if (textComponent) {
        textComponent->richText = false;  // typed "<b>" stays as typed
        textComponent->wrap = false;      // one line, scrolled sideways when long
        textComponent->SetText(shown);
    }
    if (placeholder) placeholder->visible = shown.empty();
}

}  // namespace platform
