// Points stderr at /dev/null for the scope's life. System libraries print
// their own reasons there when a device is missing (no sound card, no
// Wayland); the program reports what matters itself and must stay quiet
// otherwise.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace quillow {

struct QuietStderr {
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    int saved = -1;
};

}  // namespace quillow
