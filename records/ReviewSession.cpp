#include "records/ReviewSession.h"

#include <utility>

namespace records {
namespace {
std::optional<MatchRecord> pending;
std::optional<MatchRecord> current;
std::string notice;
}  // namespace

void ReviewSession::SetNotice(std::string keyWithArguments) {
    notice = std::move(keyWithArguments);
}

std::string ReviewSession::TakeNotice() {
    return std::exchange(notice, "");
}

void ReviewSession::OpenNext(MatchRecord record) {
    pending = std::move(record);
}

std::optional<MatchRecord> ReviewSession::TakePending() {
    return std::exchange(pending, std::nullopt);
}

void ReviewSession::SetCurrent(MatchRecord record) {
    current = std::move(record);
}

MatchRecord* ReviewSession::Current() {
    return current ? &*current : nullptr;
}

void ReviewSession::Clear() {
    pending.reset();
    current.reset();
    notice.clear();
}

}  // namespace records
