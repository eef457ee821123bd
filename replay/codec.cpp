#include "replay/codec.h"

#include <algorithm>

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
    // Weights times bits rather than tests: the codes of a frame are random.
    for (size_t i = 0; i < count; ++i) {
        const int32_t high = (codes[i] >> 1) & 1;
        const int32_t low = codes[i] & 1;
        value += bitWeights[2 * i] * high + bitWeights[2 * i + 1] * low;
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

// The code of every possible letter, worked out once per frame with
// symbolToCode, so that a frame of tens of thousands of letters costs one
// look-up per letter.
std::array<uint8_t, 256> letterCodes(std::string_view alphabet) {
    std::array<uint8_t, 256> codes{};
    for (size_t c = 0; c < codes.size(); ++c) {
        codes[c] = static_cast<uint8_t>(symbolToCode(alphabet, static_cast<char>(c)));
    }
    return codes;
}

// The four letters of every byte value, from byteToCodes and codeToSymbol.
std::array<std::array<char, 4>, 256> byteLetters(std::string_view alphabet,
                                                 const BitWeights& bitWeights) {
    std::array<std::array<char, 4>, 256> letters{};
    for (size_t v = 0; v < letters.size(); ++v) {
        const ByteCodes codes = byteToCodes(bitWeights, static_cast<uint8_t>(v));
        for (size_t i = 0; i < codes.size(); ++i) {
            letters[v][i] = codeToSymbol(alphabet, codes[i]);
        }
    }
    return letters;
}

}  // namespace

std::vector<uint8_t> encodeMovieFrame(std::string_view alphabet, std::string_view letters) {
    BitWeights bitWeights;
    buildBitWeights(bitWeights);
    const std::array<uint8_t, 256> codeOf = letterCodes(alphabet);
    std::vector<uint8_t> bytes;
    bytes.reserve((letters.size() + 3) / 4);
    for (size_t k = 0; k < letters.size(); k += 4) {
        std::array<int32_t, 4> codes{};
        const size_t count = std::min<size_t>(4, letters.size() - k);
        for (size_t i = 0; i < count; ++i) {
            codes[i] = codeOf[static_cast<unsigned char>(letters[k + i])];
        }
        bytes.push_back(codesToByte(bitWeights, std::span<const int32_t>(codes.data(), count)));
    }
    return bytes;
}

std::string decodeMovieFrame(std::string_view alphabet, std::span<const uint8_t> bytes) {
    BitWeights bitWeights;
    buildBitWeights(bitWeights);
    const std::array<std::array<char, 4>, 256> lettersOf = byteLetters(alphabet, bitWeights);
    std::string letters(bytes.size() * 4, '\0');
    for (size_t j = 0; j < bytes.size(); ++j) {
        const std::array<char, 4>& four = lettersOf[bytes[j]];
        std::copy(four.begin(), four.end(), letters.begin() + static_cast<std::ptrdiff_t>(4 * j));
    }
    return letters;
}

}  // namespace quillow
