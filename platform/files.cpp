/*
 * Finds the per-user data directory and opens or reads files by path, turning away directories,
 * FIFOs, devices and dangling links. A look at the path comes first, then the opened descriptor is
 * checked again, and both the stream opener and the whole-file reader go through that one routine.
 * Failures come back as -1, a null stream or a result value, with any descriptor already closed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace quillow {

namespace {

std::filesystem::path dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative value fails this test too and falls through to HOME.
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    // Without a home the current directory is the only place left.
    const std::filesystem::path base = home != nullptr && *home != '\0' ? home : ".";
    return base / ".local" / "share";
}

int refuse(int fd) {
    ::close(fd);
    return -1;
}

}  // namespace

std::filesystem::path driveRootDirectory() {
    const std::filesystem::path dir = dataHome() / "quillow";
    std::error_code ignored;
    // A failure is not reported here; the path is returned either way.
    std::filesystem::create_directories(dir, ignored);
    // The trailing separator: file names are joined straight onto it.
    return dir / "";
}

PathKind pathKind(const std::filesystem::path& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling link is found here and ends up as other, not as
    // nothing. Only ENOENT counts as nothing: a path that cannot be examined is not taken for a
    // free name.
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? PathKind::nothing : PathKind::other;
    }
    // The second call overwrites info, so a link is judged by its target.
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        return PathKind::other;
    }
    return S_ISREG(info.st_mode) ? PathKind::regular : PathKind::other;
}

int openRegularFile(const std::filesystem::path& path, int flags) {
    // Without O_NONBLOCK a FIFO's open waits for its other end, and the
    // checks below would come too late.
    const int base = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    switch (pathKind(path)) {
        case PathKind::nothing:
            if ((flags & O_CREAT) == 0) {
                return -1;
            }
            // O_EXCL: a link that appeared meanwhile is not written through.
            fd = ::open(path.c_str(), base | O_CREAT | O_EXCL, 0666);
            break;
        case PathKind::regular:
            // Without O_CREAT, a file that vanished since the look fails to open instead of being
            // created.
            fd = ::open(path.c_str(), base);
            break;
        case PathKind::other:
            return -1;
    }
    if (fd < 0) {
        return -1;
    }
    // What was opened may differ from what was looked at a moment before.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return refuse(fd);
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        return refuse(fd);
    }
    // Emptying waits until the descriptor has passed the checks, which is why O_TRUNC was masked
    // out of the open.
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) {
        return refuse(fd);
    }
    return fd;
}

std::FILE* openRegularStream(const std::filesystem::path& path, const char* mode) {
    const bool write = std::strchr(mode, 'w') != nullptr;
    const int fd = openRegularFile(path, write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    // A failed fdopen does not take over the descriptor, so it is closed here.
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

FileRead readRegularFile(const std::filesystem::path& path, uint64_t maxBytes, std::string& text) {
    text.clear();
    switch (pathKind(path)) {
        case PathKind::nothing:
            return FileRead::nothing;
        case PathKind::other:
            return FileRead::notRegular;
        case PathKind::regular:
            break;
    }
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return FileRead::failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        refuse(fd);
        return FileRead::failed;
    }
    // The limit is inclusive: with maxBytes 100, a file of 100 bytes is read and one of 101 is
    // refused before any allocation.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        refuse(fd);
        return FileRead::tooLarge;
    }
    FileRead result = FileRead::read;
    try {
        // Inside the try because it can throw, and the descriptor must still be closed.
        text.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                result = got == 0 ? FileRead::read : FileRead::failed;
                break;
            }
            // A file that grows while it is read is held to the same limit.
            if (text.size() + static_cast<size_t>(got) > maxBytes) {
                result = FileRead::tooLarge;
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        result = FileRead::failed;
    }
    ::close(fd);
    if (result != FileRead::read) {
        // Drops a partial read and its memory, so text has contents only on success.
        std::string().swap(text);
    }
    return result;
}

}  // namespace quillow
