#include "analysis/MatchAnalyser.h"

namespace analysis {

// A placeholder that analyses nothing; the worker version replaces it.
struct MatchAnalyser::Shared {
    records::MatchRecord record;
};

MatchAnalyser::MatchAnalyser() : shared(std::make_shared<Shared>()) {}
MatchAnalyser::~MatchAnalyser() = default;

void MatchAnalyser::Start(const records::MatchRecord& record, AnalysisBudget) {
    shared->record = record;
}
void MatchAnalyser::Stop() {}
bool MatchAnalyser::Running() const {
    return false;
}
float MatchAnalyser::Progress() const {
    return 0;
}
bool MatchAnalyser::Done() const {
    return true;
}
bool MatchAnalyser::Finished() const {
    return false;
}
const records::MatchRecord& MatchAnalyser::Result() const {
    return shared->record;
}

}  // namespace analysis
