#include "records/RecordStore.h"

namespace records {

std::string RecordStore::Folder() {
    return "";
}
std::vector<MatchRecord> RecordStore::List() {
    return {};
}
std::string RecordStore::Add(MatchRecord) {
    return "";
}
bool RecordStore::Update(const MatchRecord&) {
    return false;
}
bool RecordStore::Remove(const std::string&) {
    return false;
}

}  // namespace records
