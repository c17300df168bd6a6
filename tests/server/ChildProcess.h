#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace GomokuServer::Testing {

// A program started by the test, its output in a file; stopped by its process id.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when it could not be started (the reason in `why`).
    bool Start(const std::vector<std::string>& argv, const std::string& outputFile, std::string& why);
    bool Running();
    // Sends `signal` and waits for the exit, SIGKILL after `grace`.
    void Stop(int signal, std::chrono::milliseconds grace = std::chrono::milliseconds(5000));
    long Pid() const { return pid; }

private:
    long pid = 0;
};

// True once something accepts TCP connections on 127.0.0.1:port (waits up to timeout).
bool WaitForPort(int port, std::chrono::milliseconds timeout);

}  // namespace GomokuServer::Testing
