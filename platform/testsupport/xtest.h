// Test support for end-to-end tests on a real (virtual) X display. Test-only:
// link `quillow_xtest`.
//
//     quillow::xtest::ScopedXvfb x(1024, 768);          // a fresh Xvfb on a free display
//     if (!x.ok) GTEST_SKIP() << x.error;                // no Xvfb on this machine
//     quillow::xtest::TempDir home;                      // removed at the end
//     auto child = quillow::xtest::startChild({program, "small"},
//                                             quillow::xtest::programEnvironment(x.server, home),
//                                             home.path);
//     long win = quillow::xtest::findWindow(x.server, "Quillow", 5000);
//     quillow::xtest::pressKey(x.server, "m");          // xdotool key names: m, M, Return, alt+x
//     quillow::xtest::clickButton(x.server, 1);         // 1 left, 2 middle, 3 right
//     quillow::xtest::movePointer(x.server, 10, 10);
//     quillow::xtest::requestClose(x.server, win);      // WM_DELETE_WINDOW, as a close button does
//     auto result = quillow::xtest::waitChild(child, 10000);   // exit status, stdout, stderr
//     quillow::xtest::Image shot;
//     quillow::xtest::grabScreen(x.server, shot);       // the root window's pixels
//     quillow::xtest::savePng(shot, "/tmp/look.png");   // for a human to look at
//
//     quillow::xtest::waitUntil(5000, [&] { return exists(file); });   // poll, never sleep
//
// Every process started here is stopped by the time its owner goes: the Xvfb
// by ~ScopedXvfb, a child by waitChild (killed when its time is up).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillow::xtest {

// Calls `done` every few milliseconds until it returns true, and returns
// true then; false once timeoutMs have passed without it. A test waits for
// the very thing it checks, so a slow machine makes it slower, never wrong.
bool waitUntil(int timeoutMs, const std::function<bool()>& done);

struct XServer {
    int display = -1;
    pid_t pid = -1;
    int width = 0;
    int height = 0;
    std::string name() const {
        return std::string(":").append(std::to_string(display));
    }  // for DISPLAY
};

// Starts Xvfb with one width x height x 24 screen on a free display number and
// waits until it accepts connections. false, with the reason, when it cannot.
bool startXvfb(XServer& server, int width, int height, std::string& error);
void stopXvfb(XServer& server);

struct ScopedXvfb {
    ScopedXvfb(int width, int height) { ok = startXvfb(server, width, height, error); }
    ~ScopedXvfb() { stopXvfb(server); }
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;
    XServer server;
    bool ok = false;
    std::string error;
};

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

// A started child process. One that is still running when its Child goes
// (a test that failed half way) is killed then, so no process stays behind.
struct Child {
    Child() = default;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    pid_t pid = -1;
    std::filesystem::path outFile;
    std::filesystem::path errFile;
};

struct ChildResult {
    bool exited = false;  // ended by itself; `status` is its exit status
    int status = -1;
    int signal = 0;         // the signal that ended it, if one did
    bool timedOut = false;  // killed because it ran too long
    std::string out;        // what it wrote on stdout and stderr
    std::string err;
};

// Starts argv[0] (a path) with the current environment changed by `env`:
// "NAME=value" sets a variable, "-NAME" removes it. stdout and stderr go to
// files in `captureDir`, read back by waitChild.
Child startChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::filesystem::path& captureDir);
// Waits for the child's end; after timeoutMs it is killed (with its process
// group) and reported as timed out.
ChildResult waitChild(Child& child, int timeoutMs);
// What the running child wrote on stdout so far.
std::string currentOutput(const Child& child);
// Waits until the child's stdout holds `text`; false after timeoutMs.
bool waitForOutput(const Child& child, const std::string& text, int timeoutMs);
ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::filesystem::path& captureDir, int timeoutMs);

// DISPLAY at the server, HOME at `home`, XDG_DATA_HOME at home/data (so the
// program's files land in home/data/quillow/), no Wayland, no SDL video or
// audio driver forced.
std::vector<std::string> programEnvironment(const XServer& server, const TempDir& home);
// The same display for windows this process opens itself (benchmarks): DISPLAY
// at the server, no Wayland, no SDL video driver forced.
void useDisplayInThisProcess(const XServer& server);

// xdotool with DISPLAY at the server; `output` gets what it printed.
bool xdotool(const XServer& server, const std::vector<std::string>& args,
             std::string* output = nullptr);
bool pressKey(const XServer& server, const std::string& keys);
bool clickButton(const XServer& server, int button);
bool movePointer(const XServer& server, int x, int y);
// The id of a visible window whose name matches, waiting up to timeoutMs; 0
// when there is none.
long findWindow(const XServer& server, const std::string& name, int timeoutMs);
// Asks the window to close as a window manager's close button does.
bool requestClose(const XServer& server, long window);

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool windowGeometry(const XServer& server, long window, Geometry& geometry);
bool pointerPosition(const XServer& server, int& x, int& y);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
bool grabScreen(const XServer& server, Image& image);
bool savePpm(const Image& image, const std::filesystem::path& path);
bool savePng(const Image& image, const std::filesystem::path& path);

}  // namespace quillow::xtest
