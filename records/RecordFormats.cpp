#include "records/RecordFormats.h"

namespace records {

std::string WritePsq(const MatchRecord&) {
    return "";
}
std::string WriteSgf(const MatchRecord&) {
    return "";
}
std::string WriteMoveText(const MatchRecord&) {
    return "";
}
ImportResult ReadPsq(std::string_view) {
    return {std::nullopt, "not implemented"};
}
ImportResult ReadSgf(std::string_view) {
    return {std::nullopt, "not implemented"};
}
ImportResult ReadMoveText(std::string_view) {
    return {std::nullopt, "not implemented"};
}
ImportResult ReadRecordFile(const std::string&) {
    return {std::nullopt, "not implemented"};
}

}  // namespace records
