#include "shell/options.h"

#include <cstdint>

#include "platform/files/files.h"

namespace quillow {

namespace {

constexpr std::array<std::string_view, 9> defaultConfigLines{
    "--/tiny",
    "--/mini",
    "/small",
    "--/medium",
    "--/large",
    "This is the configuration file for the Quillow FS (fullscreen) program.",
    "To use:\tcomment out what is not wanted and remove",
    "\t\tcomment from the option that is wanted.",
    "End configuration file",
};

constexpr char ctrlZ = 26;

std::string toLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool holds(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

const SizeOption* findWordSize(std::string_view word) {
    for (const SizeOption& option : sizeOptions) {
        if (holds(word, option.word)) return &option;
    }
    return nullptr;
}

const SizeOption* findLineSize(std::string_view line) {
    for (const SizeOption& option : sizeOptions) {
        std::string slashed = "/";
        slashed += option.word;
        if (holds(line, slashed)) return &option;
    }
    return nullptr;
}

// A hand-edited file of a few lines; anything larger is refused unread.
constexpr uint64_t maxConfigBytes = uint64_t{1} << 20;

// The file's bytes as a text-mode read sees them: carriage returns dropped
// and everything from the first Ctrl-Z on left out. False when it cannot
// be opened (or is no regular file, or too large).
bool readConfigText(const std::filesystem::path& path, std::string& text) {
    std::string bytes;
    if (readRegularFile(path, maxConfigBytes, bytes) != FileRead::read) return false;
    for (const char c : bytes) {
        if (c == ctrlZ) break;
        if (c != '\r') text += c;
    }
    return true;
}

}  // namespace

std::string defaultConfigText() {
    std::string text;
    for (std::string_view line : defaultConfigLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void writeDefaultConfig(const std::filesystem::path& configFilePath) {
    createNewFile(configFilePath, defaultConfigText());
}

const SizeOption* findConfigSize(std::string_view configText) {
    size_t start = 0;
    while (start < configText.size()) {
        size_t end = configText.find('\n', start);
        if (end == std::string_view::npos) end = configText.size();
        const std::string_view line = configText.substr(start, end - start);
        start = end + 1;
        if (holds(line, "--/")) continue;
        if (const SizeOption* option = findLineSize(line)) return option;
    }
    return nullptr;
}

StartupOptions readStartupOptions(const std::filesystem::path& driveRoot, bool hasFirstWord,
                                  std::string_view firstWord) {
    StartupOptions options;
    const std::filesystem::path configFilePath = driveFile(driveRoot, configFileName);

    // Created on the first run whatever the command line says; whatever
    // stands at the path, even a link that leads nowhere, is never written.
    if (pathKind(configFilePath) == PathKind::nothing) {
        writeDefaultConfig(configFilePath);
    }

    if (hasFirstWord) {
        const std::string word = toLowerAscii(firstWord);
        if (holds(word, "start")) {
            options.keepWorld = 0;
        } else if (holds(word, "continue")) {
            options.keepWorld = 1;
        }
        if (const SizeOption* option = findWordSize(word)) {
            options.cellHeight = option->cellHeight;
            options.cellWidth = option->cellWidth;
            return options;
        }
    }

    std::string text;
    if (!readConfigText(configFilePath, text)) return options;
    options.configRead = true;
    if (const SizeOption* option = findConfigSize(text)) {
        options.cellHeight = option->cellHeight;
        options.cellWidth = option->cellWidth;
    }
    return options;
}

}  // namespace quillow
