#include "bench/engine/BrainProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace gomoku::bench {

BrainProcess::BrainProcess(const std::string& path) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]), close(in[1]);
        return;
    }
    pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    signal(SIGPIPE, SIG_IGN);  // a brain that dies must not take the runner with it
}

BrainProcess::~BrainProcess() {
    if (pid <= 0) return;
    Send("END");
    close(toChild);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            close(fromChild);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fromChild);
}

void BrainProcess::Send(const std::string& line) {
    std::string text = line + "\n";
    if (toChild >= 0) (void)!write(toChild, text.data(), text.size());
}

std::optional<std::string> BrainProcess::ReadAnswer(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("MESSAGE", 0) == 0 || line.rfind("DEBUG", 0) == 0 || line.empty()) continue;
            return line;
        }
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) return std::nullopt;
        pollfd p{fromChild, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return std::nullopt;
        char buffer[512];
        ssize_t n = read(fromChild, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, size_t(n));
    }
}

}  // namespace gomoku::bench
