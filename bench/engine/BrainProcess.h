#pragma once
// A Gomocup brain run as a child process, spoken to over pipes.

#include <sys/types.h>

#include <optional>
#include <string>

namespace gomoku::bench {

class BrainProcess {
public:
    explicit BrainProcess(const std::string& path);
    ~BrainProcess();  // sends END, then ends the child by its pid if it lingers
    BrainProcess(const BrainProcess&) = delete;
    BrainProcess& operator=(const BrainProcess&) = delete;

    bool Started() const { return pid > 0; }
    void Send(const std::string& line);
    // Next answer line, skipping MESSAGE and DEBUG lines; nothing on timeout or exit.
    std::optional<std::string> ReadAnswer(int timeoutMs);

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string pending;
};

}  // namespace gomoku::bench
