/*
 * Runs a program as a forked child with its output appended to a file, and polls a loopback port
 * until it accepts connections. The child's life hangs on one field, pid: Start sets it, and
 * Running or Stop return it to zero once the exit has been collected. A caller starts the child,
 * waits for its port, then stops it or leaves that to the destructor.
 */
#include "tests/server/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace GomokuServer::Testing {

ChildProcess::~ChildProcess() {
    Stop(SIGTERM);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& outputFile,
                         std::string& why) {
    if (argv.empty() || access(argv[0].c_str(), X_OK) != 0) {
        why = (argv.empty() ? std::string("nothing") : argv[0]) + " is not an executable";
        return false;
    }
    // These pointers borrow the strings in argv, and execv needs the closing null. Filling the
    // vector before fork spares the child any allocation.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        execv(args[0], args.data());
        // Start has already returned true in the parent, so a failed execv shows only as an early
        // exit with status 127. _exit skips the exit handlers and stdio buffers copied from the
        // parent.
        _exit(127);
    }
    pid = child;
    return true;
}

bool ChildProcess::Running() {
    if (pid <= 0) return false;
    int status = 0;
    if (waitpid(pid_t(pid), &status, WNOHANG) == pid_t(pid)) {
        // Once reaped, the number may go to another process, and zero keeps Stop from signalling
        // it.
        pid = 0;
        return false;
    }
    return true;
}

void ChildProcess::Stop(int signal, std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    kill(pid_t(pid), signal);
    const auto until = std::chrono::steady_clock::now() + grace;
    int status = 0;
    // Zero means still running; the call that sees the exit also reaps the child.
    while (waitpid(pid_t(pid), &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid_t(pid), SIGKILL);
            waitpid(pid_t(pid), &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = 0;
}

bool WaitForPort(int port, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Tries at least once, even with a zero timeout, on a new socket each time.
    do {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace GomokuServer::Testing
