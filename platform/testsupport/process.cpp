// Child processes: start with a changed environment, wait with a time limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/xtest.h"

// Starts programs in their own process group with an edited copy of this process's environment,
// and collects their exit status and output. Output goes to files rather than pipes, so a child
// can't block on a full pipe and its text can be read while it still runs. A Child owns both the
// process and the two files: waitChild normally ends that ownership, and the destructor does so
// for a child nobody waited for. A pid of -1 marks a Child with no process left to signal or reap.
extern char** environ;

namespace quillow::xtest {

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that can't be opened gives an empty string, not an error.
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    // Changes apply in order, so a later entry for the same name replaces an earlier one.
    for (const std::string& change : changes) {
        const bool remove = !change.empty() && change[0] == '-';
        const std::string name = remove ? change.substr(1) : change.substr(0, change.find('='));
        // The check for '=' right after the name spares longer names: a change to HOME leaves
        // HOMEPAGE=x in place.
        std::erase_if(env, [&](const std::string& v) {
            return v.size() > name.size() && v.compare(0, name.size(), name) == 0 &&
                   v[name.size()] == '=';
        });
        if (!remove) {
            env.push_back(change);
        }
    }
    return env;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged while
// they are used. The closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) {
        p.push_back(s.data());
    }
    p.push_back(nullptr);
    return p;
}

void killChild(Child& child) {
    if (child.pid > 0) {
        // A negative pid addresses the whole process group. The second kill reaches the child
        // itself if the group could not be signalled.
        kill(-child.pid, SIGKILL);
        kill(child.pid, SIGKILL);
        int status = 0;
        // Reaping leaves no zombie, and clearing the pid afterwards prevents a later signal to a
        // process that was given the same number.
        waitpid(child.pid, &status, 0);
        child.pid = -1;
    }
    // The overload with an error code does not throw on a file system error, which matters because
    // destructors and the noexcept move assignment come through here.
    std::error_code ignored;
    if (!child.outFile.empty()) {
        std::filesystem::remove(child.outFile, ignored);
    }
    if (!child.errFile.empty()) {
        std::filesystem::remove(child.errFile, ignored);
    }
}

}  // namespace

Child::Child(Child&& other) noexcept
    : pid(other.pid), outFile(std::move(other.outFile)), errFile(std::move(other.errFile)) {
    // The source must give up the pid and paths, or its destructor would kill the process and
    // delete the files that now belong to this object.
    other.pid = -1;
    other.outFile.clear();
    other.errFile.clear();
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The child held so far is killed and its files removed before its pid and paths are
        // overwritten.
        killChild(*this);
        pid = other.pid;
        outFile = std::move(other.outFile);
        errFile = std::move(other.errFile);
        other.pid = -1;
        other.outFile.clear();
        other.errFile.clear();
    }
    return *this;
}

Child::~Child() { killChild(*this); }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillow-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place. On failure path stays empty, and the destructor
    // then deletes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

TempDir::~TempDir() {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

Child startChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::filesystem::path& captureDir) {
    Child child;
    if (argv.empty()) {
        return child;
    }
    const std::string stem =
        std::to_string(getpid()) + "-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    child.outFile = captureDir / (std::string("child-").append(stem).append(".out"));
    child.errFile = captureDir / (std::string("child-").append(stem).append(".err"));
    // Strings and pointer arrays are prepared before the fork, because the child of a process with
    // several threads may only make async-signal-safe calls until execve.
    std::vector<std::string> args = argv;
    std::vector<std::string> vars = changedEnvironment(env);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(vars);
    const std::string out = child.outFile.string();
    const std::string err = child.errFile.string();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends with the test even when the test is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come. A changed
        // parent pid reveals that case.
        if (getppid() != parent) {
            _exit(127);
        }
        setpgid(0, 0);  // its own group, so that a timeout kills its helpers too
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (o >= 0) dup2(o, STDOUT_FILENO);
        if (e >= 0) dup2(e, STDERR_FILENO);
        if (in >= 0) dup2(in, STDIN_FILENO);
        execve(argp[0], argp.data(), envp.data());
        // Reached only when execve fails, so the caller sees an ordinary exit with status 127.
        _exit(127);
    }
    if (pid > 0) {
        // Parent and child both set the group, so it exists whichever runs first. Without this
        // call an early kill of the group could miss.
        setpgid(pid, pid);
    }
    child.pid = pid;
    return child;
}

ChildResult waitChild(Child& child, int timeoutMs) {
    ChildResult result;
    if (child.pid <= 0) {
        return result;
    }
    int status = 0;
    pid_t done = 0;
    waitUntil(timeoutMs, [&] {
        // WNOHANG returns 0 while the child runs. Its pid, or -1 on an error, ends the polling.
        done = waitpid(child.pid, &status, WNOHANG);
        return done != 0;
    });
    // Still 0 means the time ran out. After SIGKILL the blocking waitpid collects the status.
    if (done == 0) {
        result.timedOut = true;
        kill(-child.pid, SIGKILL);
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    if (WIFEXITED(status)) {
        // A child that exits by itself just before the kill still counts as timed out, though its
        // status is kept.
        result.exited = !result.timedOut;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    child.pid = -1;
    // Read only after the child has ended, so its own output is complete, and before the files are
    // removed.
    result.out = readFile(child.outFile);
    result.err = readFile(child.errFile);
    std::error_code ignored;
    std::filesystem::remove(child.outFile, ignored);
    std::filesystem::remove(child.errFile, ignored);
    return result;
}

std::string currentOutput(const Child& child) { return readFile(child.outFile); }

bool waitForOutput(const Child& child, const std::string& text, int timeoutMs) {
    // The whole file is read again on each poll, so text that arrives in several writes is still
    // found.
    return waitUntil(timeoutMs,
                     [&] { return currentOutput(child).find(text) != std::string::npos; });
}

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::filesystem::path& captureDir, int timeoutMs) {
    Child child = startChild(argv, env, captureDir);
    return waitChild(child, timeoutMs);
}

std::vector<std::string> programEnvironment(const XServer& server, const TempDir& home) {
    return {std::string("DISPLAY=").append(server.name()),
            std::string("HOME=").append(home.path.string()),
            std::string("XDG_DATA_HOME=").append((home.path / "data").string()),
            "-WAYLAND_DISPLAY",
            "-SDL_VIDEODRIVER",
            "-SDL_AUDIODRIVER"};
}

void useDisplayInThisProcess(const XServer& server) {
    // This changes the process's own environment, so children started later inherit it unless
    // their changes say otherwise.
    setenv("DISPLAY", server.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace quillow::xtest
