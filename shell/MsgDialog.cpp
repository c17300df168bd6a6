#include "shell/MsgDialog.h"

void MsgDialog::Show(const std::string& msg, const std::string& titleText, Callback callback) {
    Open(msg, titleText, std::move(callback), true);
}

void MsgDialog::ShowMessageOnly(const std::string& msg, const std::string& titleText, Callback callback) {
    Open(msg, titleText, std::move(callback), false);
}

void MsgDialog::Open(const std::string& msg, const std::string& titleText, Callback callback, bool question) {
    _callback = std::move(callback);
    if (title) title->SetText(titleText);
    if (content) content->SetText(msg);
    if (yes) yes->GetGameObject()->SetActive(question);
    if (no) no->GetGameObject()->SetActive(question);
    if (ok) ok->GetGameObject()->SetActive(!question);
    GetGameObject()->SetActive(true);
}

void MsgDialog::OnYes() {
    Answer(true);
}
void MsgDialog::OnNo() {
    Answer(false);
}
void MsgDialog::OnOK() {
    Answer(true);
}

void MsgDialog::Answer(bool value) {
    // Closed before the answer is handled, so that a handler may open the next question.
    Callback callback = std::exchange(_callback, nullptr);
    GetGameObject()->SetActive(false);
    if (callback) callback(value);
}
