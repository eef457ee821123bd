// Xvfb on a free display number, chosen by the server itself (-displayfd).
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/testsupport/xtest.h"

namespace quillow::xtest {

namespace {

// Starts an Xvfb process, learns its display number through a pipe and stops it again. Startup has
// two waits: first for the number, then for a connection that succeeds, and each has its own time
// limit. The pid is stored in the XServer before either wait, so a failure in them can use the
// normal stop routine. After a stop both pid and display are -1.
constexpr const char* xvfbPath = "/usr/bin/Xvfb";
constexpr int startTimeoutMs = 10000;

bool accepts(const XServer& server) {
    Display* d = XOpenDisplay(server.name().c_str());
    if (d == nullptr) {
        return false;
    }
    XCloseDisplay(d);
    return true;
}

// Reads the display number that Xvfb writes once it listens.
int readDisplay(int fd, int timeoutMs) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Short waits of 100 ms let the loop look at the deadline again even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero means that every write end is closed, as when the server exits early, so waiting
        // longer is pointless.
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<size_t>(n));
        if (text.find('\n') != std::string::npos) {
            break;
        }
    }
    // Checking the first character keeps stoi from throwing on text without a number. It stops at
    // the newline, so "99\n" gives 99.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return -1;
    }
    return std::stoi(text);
}

}  // namespace

bool startXvfb(XServer& server, int width, int height, std::string& error) {
    if (access(xvfbPath, X_OK) != 0) {
        error = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    // Close-on-exec keeps both ends out of other programs this process may start meanwhile, which
    // would otherwise hold the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {xvfbPath, "-displayfd", fd,    "-screen", "0",
                                     screen,   "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argp;
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        // Descriptor numbers survive fork and exec, so the number already placed in the arguments
        // is still right.
        fcntl(fds[1], F_SETFD, 0);  // the one descriptor Xvfb must keep
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(argp[0], argp.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end, or readDisplay would never see the end of
    // the pipe after a server that died.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        error = "cannot fork";
        return false;
    }
    server.pid = pid;
    server.width = width;
    server.height = height;
    server.display = readDisplay(fds[0], startTimeoutMs);
    close(fds[0]);
    if (server.display < 0) {
        stopXvfb(server);
        error = "Xvfb did not start";
        return false;
    }
    if (!waitUntil(startTimeoutMs, [&] { return accepts(server); })) {
        stopXvfb(server);
        error = "Xvfb does not accept connections";
        return false;
    }
    return true;
}

void stopXvfb(XServer& server) {
    // Makes a second call harmless, as when ~ScopedXvfb runs after a failed start that already
    // stopped the server.
    if (server.pid <= 0) {
        return;
    }
    // SIGTERM lets the server shut down in order and remove its lock file and socket. SIGKILL
    // follows only if it is still running after 3000 ms.
    kill(server.pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    waitUntil(3000, [&] {
        done = waitpid(server.pid, &status, WNOHANG);
        return done != 0;
    });
    if (done == 0) {
        kill(server.pid, SIGKILL);
        waitpid(server.pid, &status, 0);
    }
    server.pid = -1;
    server.display = -1;
}

}  // namespace quillow::xtest
