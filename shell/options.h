// Start-up options: the first command-line word and the configuration file
// "qwfscnfg.fil" decide keepWorld and the cell size.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillow {

struct SizeOption {
    std::string_view word;
    int32_t cellHeight;
    int32_t cellWidth;
};

// Always tested in this order: the first word held wins.
inline constexpr std::array<SizeOption, 5> sizeOptions{{
    {"tiny", 32, 32},
    {"mini", 32, 16},
    {"small", 16, 16},
    {"medium", 16, 8},
    {"large", 8, 8},
}};

inline constexpr std::string_view configFileName = "qwfscnfg.fil";

// Nine lines, CR LF after each: 238 bytes on disk.
std::string defaultConfigText();

struct StartupOptions {
    int32_t keepWorld = 1;
    int32_t cellHeight = 16;
    int32_t cellWidth = 16;
    bool configRead = false;  // whether the configuration file was opened for reading
};

// Creates the configuration file with the default lines, whole or not at
// all, where nothing at all stands at its path; otherwise, or when it cannot
// be written, nothing is made and nothing is reported.
void writeDefaultConfig(const std::filesystem::path& configFilePath);

// The size that the configuration file's text chooses, or nullptr when no
// line chooses one.
const SizeOption* findConfigSize(std::string_view configText);

// The whole decision: creates the default file when nothing exists at its
// path, then applies the first command-line word and, when that names no
// size, the configuration file.
StartupOptions readStartupOptions(const std::filesystem::path& driveRoot, bool hasFirstWord,
                                  std::string_view firstWord);

}  // namespace quillow
