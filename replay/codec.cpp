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

// The alphabet's four letters. A place the alphabet does not fill repeats its
// first letter, which codes as 0 whichever of the two places it matches.
using Letters4 = std::array<unsigned char, 4>;

Letters4 alphabetLetters(std::string_view alphabet) {
    const unsigned char first = alphabet.empty() ? 0 : static_cast<unsigned char>(alphabet[0]);
    Letters4 letters{first, first, first, first};
    for (size_t i = 0; i < alphabet.size() && i < letters.size(); ++i) {
        letters[i] = static_cast<unsigned char>(alphabet[i]);
    }
    return letters;
}

// What a letter adds to a byte at a place with these two bit weights: its
// code as symbolToCode gives it (the first matching letter wins, so they are
// tested from the last back), packed as codesToByte packs it. Compares and
// selects of bytes only, so that the compiler packs many letters at once.
uint8_t placeValue(const Letters4& alphabet, unsigned char letter, uint8_t high, uint8_t low) {
    uint8_t h = letter == alphabet[3] ? 1 : 0;
    uint8_t l = h;
    h = letter == alphabet[2] ? 1 : h;
    l = letter == alphabet[2] ? 0 : l;
    h = letter == alphabet[1] ? 0 : h;
    l = letter == alphabet[1] ? 1 : l;
    h = letter == alphabet[0] ? 0 : h;
    l = letter == alphabet[0] ? 0 : l;
    return static_cast<uint8_t>(h * high + l * low);
}

}  // namespace

void encodeMovieFrame(BitWeights& bitWeights, std::string_view alphabet, std::string_view letters,
                      std::vector<uint8_t>& bytes) {
    buildBitWeights(bitWeights);
    // The weights of each place's two bits, as codesToByte adds them.
    std::array<uint8_t, 4> high{};
    std::array<uint8_t, 4> low{};
    for (size_t place = 0; place < 4; ++place) {
        high[place] = static_cast<uint8_t>(bitWeights[2 * place]);
        low[place] = static_cast<uint8_t>(bitWeights[2 * place + 1]);
    }
    const Letters4 codeLetters = alphabetLetters(alphabet);
    const size_t whole = letters.size() / 4;
    const size_t rest = letters.size() % 4;
    bytes.resize(whole + (rest > 0 ? 1 : 0));
    const auto* group = reinterpret_cast<const unsigned char*>(letters.data());
    uint8_t* out = bytes.data();
    for (size_t j = 0; j < whole; ++j, group += 4) {
        uint8_t value = 0;
        for (size_t place = 0; place < 4; ++place) {
            value = static_cast<uint8_t>(
                value + placeValue(codeLetters, group[place], high[place], low[place]));
        }
        out[j] = value;
    }
    if (rest > 0) {
        uint8_t last = 0;  // the places without a letter stay code 0
        for (size_t place = 0; place < rest; ++place) {
            last = static_cast<uint8_t>(
                last + placeValue(codeLetters, group[place], high[place], low[place]));
        }
        out[whole] = last;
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
