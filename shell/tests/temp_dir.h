// A fresh directory per test, removed afterwards, and small file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillow::testing {

struct TempDir {
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillow-shell-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the same directory a second time, perhaps while the other is still using
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

// A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace quillow::testing
