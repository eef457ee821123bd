/*
 * Works out the directory the program's files live in, decides what stands at a path, and opens,
 * reads and writes regular files through descriptors. An empty path stands for "no place": it
 * passes from dataDirectory through driveRootDirectory and driveFile to pathKind and
 * openRegularFile, which turn it away. An open checks twice, first the name and then the
 * descriptor, because the name may come to mean another file in between. No state is kept between
 * calls.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <pwd.h>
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

// The user's home when the environment names none.
std::filesystem::path passwordHome() {
    // A later getpwuid call may overwrite the entry, so its directory is copied into the returned
    // path.
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) return {};
    return entry->pw_dir;
}

int refuse(int fd) {
    ::close(fd);
    return -1;
}

}  // namespace

std::filesystem::path dataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return xdg;
    }
    const char* env = std::getenv("HOME");
    // A null pointer must not reach the path constructor; an unset HOME and a relative one both
    // end at the password database.
    std::filesystem::path home = env != nullptr ? env : "";
    if (!home.is_absolute()) home = passwordHome();
    if (!home.is_absolute()) return {};
    return home / ".local" / "share";
}

std::filesystem::path driveRootDirectory() {
    const std::filesystem::path data = dataDirectory();
    if (data.empty()) return {};
    const std::filesystem::path dir = data / "quillow";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    // The trailing separator: file names are joined straight onto it.
    return dir / "";
}

std::filesystem::path driveFile(const std::filesystem::path& driveRoot, std::string_view name) {
    // Joined onto an empty root, "qw1616.fil" would stay a bare name and land in the current
    // directory.
    if (driveRoot.empty()) return {};
    return driveRoot / name;
}

PathKind pathKind(const std::filesystem::path& path) {
    // No path is no place: nothing may be made there.
    if (path.empty()) return PathKind::other;
    struct stat info {};
    // lstat sees the link itself. With stat, a dangling link would also give ENOENT and pass for a
    // free name.
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? PathKind::nothing : PathKind::other;
    }
    // On success stat overwrites info, so the test below judges the link's target.
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        return PathKind::other;
    }
    return S_ISREG(info.st_mode) ? PathKind::regular : PathKind::other;
}

// O_CREAT, O_EXCL and O_TRUNC are held back from the plain open. O_WRONLY | O_CREAT | O_TRUNC on
// an existing file opens it with its bytes intact, checks the descriptor, and only then empties
// it.
int openRegularFile(const std::filesystem::path& path, int flags) {
    if (path.empty()) return -1;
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
            // Without O_CREAT, a file that vanished since the look makes this open fail.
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
    // F_SETFL replaces the status flags as a set, so the current ones are read first and a flag
    // such as O_APPEND survives.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        return refuse(fd);
    }
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) {
        return refuse(fd);
    }
    return fd;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = ::write(fd, at, size);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure; retrying it could loop for ever.
        if (wrote <= 0) return false;
        at += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

size_t readUpTo(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, at + got, size - got);
        if (read < 0 && errno == EINTR) continue;
        // The end of the file and an error look alike to the caller: both just give a count below
        // size.
        if (read <= 0) break;
        got += static_cast<size_t>(read);
    }
    return got;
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
    // Checked before the reserve, so an oversized file costs no memory; a file of exactly maxBytes
    // still passes.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        refuse(fd);
        return FileRead::tooLarge;
    }
    FileRead result = FileRead::read;
    // Growing text may throw; caught here, the exception cannot skip the close below.
    try {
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
        // The swap also gives back the memory, which clear() would normally keep.
        std::string().swap(text);
    }
    return result;
}

}  // namespace quillow
