#include "platform/services/Clipboard.h"

#include <mutex>

#include "platform/app/Backend.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
std::mutex mutex;
std::string copied;
}  // namespace

bool Clipboard::SetText(const std::string& text) {
    {
        std::lock_guard lock(mutex);
        copied = text;
    }
    Backend* backend = Runtime::GetBackend();
    if (!backend || !backend->HasWindow()) return true;
    if (backend->SetClipboardText(text)) return true;
    Debug::LogWarning("Clipboard: the system clipboard refused " + std::to_string(text.size()) + " bytes");
    return false;
}

std::string Clipboard::GetText() {
    std::lock_guard lock(mutex);
    return copied;
}

}  // namespace platform
