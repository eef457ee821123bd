// A piece of a test run in a child process with a deadline, so that a hang
// fails the test instead of stalling the suite, and a crash or a kill stays
// in the child.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace quillow::testing {

struct ChildOutcome {
    bool exited = false;  // ended by itself; `status` is its exit status
    int status = -1;
    int signal = 0;      // the signal that ended it, if one did
    std::string report;  // what it wrote on its report descriptor
    bool hung() const { return signal == SIGALRM; }
};

struct StartedChild {
    pid_t pid = -1;
    int reportFd = -1;  // the read end of the report pipe
};

// Forks; the child runs body(report descriptor) and exits with what it
// returns. A child still running after deadlineSeconds is ended by SIGALRM
// (which also outlives an exec).
inline StartedChild startInChild(const std::function<int(int reportFd)>& body,
                                 unsigned deadlineSeconds = 60) {
    StartedChild child;
    int fds[2];
    if (pipe(fds) != 0) return child;
    child.pid = fork();
    if (child.pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return child;
    }
    if (child.pid == 0) {
        close(fds[0]);
        signal(SIGALRM, SIG_DFL);
        alarm(deadlineSeconds);
        _exit(body(fds[1]));
    }
    close(fds[1]);
    child.reportFd = fds[0];
    return child;
}

// Reads the child's report to its end and waits for it.
inline ChildOutcome finishChild(StartedChild& child) {
    ChildOutcome outcome;
    if (child.pid < 0) return outcome;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(child.reportFd, buffer, sizeof buffer)) > 0) {
        outcome.report.append(buffer, static_cast<size_t>(got));
    }
    close(child.reportFd);
    int status = 0;
    if (waitpid(child.pid, &status, 0) == child.pid) {
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    child.pid = -1;
    return outcome;
}

inline ChildOutcome runInChild(const std::function<int(int reportFd)>& body,
                               unsigned deadlineSeconds = 60) {
    StartedChild child = startInChild(body, deadlineSeconds);
    return finishChild(child);
}

inline void writeReport(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) return;
        done += static_cast<size_t>(wrote);
    }
}

}  // namespace quillow::testing
