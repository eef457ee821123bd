#include "replay/codec.h"

#include <algorithm>
#include <cstring>

namespace quillow {

void buildBitWeights(BitWeights& bitWeights) {
    bitWeights.clear();
    for (int32_t power = 7; power >= 0; --power) {
        bitWeights.push_back(int32_t{1} << power);
    }
}

int32_t symbolToCode(std::string_view alphabet, char letter) {
    for (size_t i = 0; i < alphabet.size() && i < 4; ++i) {
        if (alphabet[i] == letter) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

uint8_t codesToByte(const BitWeights& bitWeights, std::span<const int32_t> codes) {
    int32_t value = 0;
    const size_t count = std::min<size_t>(codes.size(), 4);
    for (size_t i = 0; i < count; ++i) {
        if ((codes[i] & 2) != 0) {
            value += bitWeights[2 * i];
        }
        if ((codes[i] & 1) != 0) {
            value += bitWeights[2 * i + 1];
        }
    }
    return static_cast<uint8_t>(value);
}

ByteCodes byteToCodes(const BitWeights& bitWeights, uint8_t value) {
    ByteCodes codes{0, 0, 0, 0};
    int32_t rest = value;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (rest >= bitWeights[2 * i]) {
            codes[i] += 2;
            rest -= bitWeights[2 * i];
        }
        if (rest >= bitWeights[2 * i + 1]) {
            codes[i] += 1;
            rest -= bitWeights[2 * i + 1];
        }
    }
    return codes;
}

char codeToSymbol(std::string_view alphabet, int32_t code) {
    return alphabet[static_cast<size_t>(code)];
}

namespace {

// What a letter adds to a byte at each of the four places of a group: its
// code packed alone at that place. Worked out once per frame with the
// codec's own operations, so that a frame of tens of thousands of letters
// costs four look-ups per byte.
using PlaceParts = std::array<std::array<uint8_t, 256>, 4>;

PlaceParts placeParts(const BitWeights& bitWeights, std::string_view alphabet) {
    // Each of the four codes alone at each place, packed by codesToByte.
    std::array<std::array<uint8_t, 4>, 4> packed{};
    for (size_t place = 0; place < packed.size(); ++place) {
        for (int32_t code = 0; code < 4; ++code) {
            std::array<int32_t, 4> codes{};
            codes[place] = code;
            packed[place][static_cast<size_t>(code)] = codesToByte(bitWeights, codes);
        }
    }
    PlaceParts parts{};
    for (size_t c = 0; c < 256; ++c) {
        const auto code = static_cast<size_t>(symbolToCode(alphabet, static_cast<char>(c)));
        for (size_t place = 0; place < parts.size(); ++place) {
            parts[place][c] = packed[place][code];
        }
    }
    return parts;
}

// The four letters of every byte value, from byteToCodes and codeToSymbol.
using ByteLetters = std::array<std::array<char, 4>, 256>;

ByteLetters byteLetters(const BitWeights& bitWeights, std::string_view alphabet) {
    ByteLetters letters{};
    for (size_t v = 0; v < letters.size(); ++v) {
        const ByteCodes codes = byteToCodes(bitWeights, static_cast<uint8_t>(v));
        for (size_t i = 0; i < codes.size(); ++i) {
            letters[v][i] = codeToSymbol(alphabet, codes[i]);
        }
    }
    return letters;
}

uint8_t letterIndex(char letter) { return static_cast<uint8_t>(letter); }

}  // namespace

void encodeMovieFrame(BitWeights& bitWeights, std::string_view alphabet, std::string_view letters,
                      std::vector<uint8_t>& bytes) {
    buildBitWeights(bitWeights);
    const PlaceParts parts = placeParts(bitWeights, alphabet);
    const size_t whole = letters.size() / 4;
    const size_t rest = letters.size() % 4;
    bytes.resize(whole + (rest > 0 ? 1 : 0));
    const char* group = letters.data();
    for (size_t j = 0; j < whole; ++j, group += 4) {
        bytes[j] =
            static_cast<uint8_t>(parts[0][letterIndex(group[0])] | parts[1][letterIndex(group[1])] |
                                 parts[2][letterIndex(group[2])] | parts[3][letterIndex(group[3])]);
    }
    if (rest > 0) {
        uint8_t last = 0;  // the places without a letter stay code 0
        for (size_t place = 0; place < rest; ++place) {
            last = static_cast<uint8_t>(last | parts[place][letterIndex(group[place])]);
        }
        bytes[whole] = last;
    }
}

void decodeMovieFrame(BitWeights& bitWeights, std::string_view alphabet,
                      std::span<const uint8_t> bytes, std::string& letters) {
    buildBitWeights(bitWeights);
    const ByteLetters lettersOf = byteLetters(bitWeights, alphabet);
    letters.resize(bytes.size() * 4);
    char* at = letters.data();
    for (const uint8_t value : bytes) {
        std::memcpy(at, lettersOf[value].data(), 4);
        at += 4;
    }
}

std::vector<uint8_t> encodeMovieFrame(std::string_view alphabet, std::string_view letters) {
    BitWeights bitWeights;
    std::vector<uint8_t> bytes;
    encodeMovieFrame(bitWeights, alphabet, letters, bytes);
    return bytes;
}

std::string decodeMovieFrame(std::string_view alphabet, std::span<const uint8_t> bytes) {
    BitWeights bitWeights;
    std::string letters;
    decodeMovieFrame(bitWeights, alphabet, bytes, letters);
    return letters;
}

}  // namespace quillow
