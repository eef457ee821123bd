// The movie frame codec: one letter of "WOPA" per cell, four cells to a byte,
// the first cell of a group in bits 7-6. Knows no window, file or world.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillow {

// The letters of water, detritus, plant and animal, in code order 0..3.
constexpr std::string_view movieAlphabet = "WOPA";

// The weights of a byte's bits from bit 7 down to bit 0; entries 2i-1 and 2i
// (counted from 1) are the high and low bit of the i-th code of a byte.
using BitWeights = std::vector<int32_t>;
using ByteCodes = std::array<int32_t, 4>;

void buildBitWeights(BitWeights& bitWeights);
// A letter outside the alphabet gets code 0, so it reads back as the first letter.
int32_t symbolToCode(std::string_view alphabet, char letter);
// Up to four codes from bits 7-6 downwards; codes not given count as 0.
uint8_t codesToByte(const BitWeights& bitWeights, std::span<const int32_t> codes);
ByteCodes byteToCodes(const BitWeights& bitWeights, uint8_t value);
char codeToSymbol(std::string_view alphabet, int32_t code);

// One byte per group of four letters; a last group of fewer letters is padded
// with code 0 in its low bits. Rebuilds bitWeights first, and writes into
// `bytes`, whose memory is kept from frame to frame.
void encodeMovieFrame(BitWeights& bitWeights, std::string_view alphabet, std::string_view letters,
                      std::vector<uint8_t>& bytes);
// Four letters per byte, into `letters`; rebuilds bitWeights first.
void decodeMovieFrame(BitWeights& bitWeights, std::string_view alphabet,
                      std::span<const uint8_t> bytes, std::string& letters);

// The same with a table and a result of their own.
std::vector<uint8_t> encodeMovieFrame(std::string_view alphabet, std::string_view letters);
std::string decodeMovieFrame(std::string_view alphabet, std::span<const uint8_t> bytes);

}  // namespace quillow
