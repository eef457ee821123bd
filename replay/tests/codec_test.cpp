#include "replay/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace quillow {
namespace {

struct FrameCase {
    std::string letters;
    std::vector<uint8_t> bytes;
    std::string decoded;  // what the bytes read back as
};

TEST(MovieCodec, PacksFourLettersPerByteFirstLetterHighest) {
    const std::vector<FrameCase> cases = {
        {"", {}, ""},
        {"WWWW", {0x00}, "WWWW"},
        {"AAAA", {0xFF}, "AAAA"},
        {"WOPA", {0x1B}, "WOPA"},
        {"APOW", {0xE4}, "APOW"},
        {"WOPAAPOW", {0x1B, 0xE4}, "WOPAAPOW"},
        {"WWPP", {0x0A}, "WWPP"},
        {"WOPP", {0x1A}, "WOPP"},
        // Letters outside the alphabet, a lower-case one included, code as W.
        {"XOPA", {0x1B}, "WOPA"},
        {"wOPA", {0x1B}, "WOPA"},
        {"A\xff"
         "AA",
         {0xCF},
         "AWAA"},
        // A last group of fewer than four letters fills from bits 7-6 down.
        {"A", {0xC0}, "AWWW"},
        {"OP", {0x60}, "OPWW"},
        {"WOPAAPO", {0x1B, 0xE4}, "WOPAAPOW"},
    };
    // The program's buffers and table carry over from frame to frame, of
    // any length and from any stale content.
    BitWeights weights{99};
    std::vector<uint8_t> bytes(9, 0xAA);
    std::string letters = "stale letters";
    for (const FrameCase& c : cases) {
        SCOPED_TRACE("letters \"" + c.letters + "\"");
        EXPECT_EQ(encodeMovieFrame(movieAlphabet, c.letters), c.bytes);
        EXPECT_EQ(decodeMovieFrame(movieAlphabet, c.bytes), c.decoded);
        encodeMovieFrame(weights, movieAlphabet, c.letters, bytes);
        EXPECT_EQ(bytes, c.bytes);
        decodeMovieFrame(weights, movieAlphabet, c.bytes, letters);
        EXPECT_EQ(letters, c.decoded);
    }
}

// The frame encoder codes letters its own fast way; every letter at every
// place must pack as symbolToCode and codesToByte say, for alphabets short,
// repeating or empty too.
TEST(MovieCodec, FrameEncodingAgreesWithTheLetterCodes) {
    BitWeights weights;
    buildBitWeights(weights);
    for (std::string_view alphabet :
         {movieAlphabet, std::string_view("ABAB"), std::string_view("WO"), std::string_view("")}) {
        for (int letter = 0; letter <= 255; ++letter) {
            for (size_t place = 0; place < 4; ++place) {
                std::string letters = "....";
                letters[place] = static_cast<char>(letter);
                std::array<int32_t, 4> codes{};
                for (size_t i = 0; i < 4; ++i) {
                    codes[i] = symbolToCode(alphabet, letters[i]);
                }
                const std::vector<uint8_t> bytes = encodeMovieFrame(alphabet, letters);
                ASSERT_EQ(bytes, std::vector<uint8_t>{codesToByte(weights, codes)})
                    << "alphabet \"" << alphabet << "\" letter " << letter << " place " << place;
            }
        }
    }
}

TEST(MovieCodec, EveryByteDecodesToItsBitsAndEncodesBack) {
    for (int v = 0; v <= 255; ++v) {
        const std::vector<uint8_t> bytes{static_cast<uint8_t>(v)};
        const std::string letters = decodeMovieFrame(movieAlphabet, bytes);
        const std::string expected{movieAlphabet[v / 64], movieAlphabet[(v / 16) % 4],
                                   movieAlphabet[(v / 4) % 4], movieAlphabet[v % 4]};
        ASSERT_EQ(letters, expected) << "byte " << v;
        ASSERT_EQ(encodeMovieFrame(movieAlphabet, letters), bytes) << "byte " << v;
    }
}

TEST(MovieCodec, WeightsAndCodePackingOfOneByte) {
    BitWeights weights{99};  // a stale table is emptied first
    buildBitWeights(weights);
    EXPECT_EQ(weights, (BitWeights{128, 64, 32, 16, 8, 4, 2, 1}));

    const std::vector<int32_t> three{3, 0, 2};
    EXPECT_EQ(codesToByte(weights, three), 0xC8);
    EXPECT_EQ(byteToCodes(weights, 0x1B), (ByteCodes{0, 1, 2, 3}));
    EXPECT_EQ(symbolToCode(movieAlphabet, 'P'), 2);
    EXPECT_EQ(symbolToCode(movieAlphabet, 'Z'), 0);
    EXPECT_EQ(codeToSymbol(movieAlphabet, 3), 'A');
}

TEST(MovieCodec, FrameBytesSurviveAFileRoundTrip) {
    // Bytes such as 0x0A (a line feed) must not be translated on the way.
    std::string letters;
    for (int v = 0; v <= 255; ++v) {
        letters += decodeMovieFrame(movieAlphabet, std::vector<uint8_t>{static_cast<uint8_t>(v)});
    }
    const std::vector<uint8_t> bytes = encodeMovieFrame(movieAlphabet, letters);
    ASSERT_EQ(bytes.size(), 256u);

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quillow-codec-" + std::to_string(::getpid()));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
    std::vector<uint8_t> back(300);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    back.resize(std::fread(back.data(), 1, back.size(), in));
    std::fclose(in);
    std::filesystem::remove(path);

    EXPECT_EQ(back, bytes);
    EXPECT_EQ(decodeMovieFrame(movieAlphabet, back), letters);
}

}  // namespace
}  // namespace quillow
