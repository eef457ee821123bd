// The one random stream that every decision of the world draws from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillow {

// The standard 32-bit Mersenne Twister (the same values as std::mt19937 for
// every seed), with the state kept in 32-bit words and refilled in whole
// blocks that the compiler can vectorise: several times faster than the
// library's engine. The tempered outputs of a block are kept, so a caller
// may look at the next values before taking them.
struct MersenneTwister {
    using result_type = uint32_t;
    static constexpr size_t stateSize = 624;
    static constexpr size_t shiftSize = 397;
    static constexpr uint32_t defaultSeed = 5489u;

    explicit MersenneTwister(uint32_t value = defaultSeed) { seed(value); }

    void seed(uint32_t value) {
        state[0] = value;
        for (uint32_t i = 1; i < stateSize; ++i) {
            state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
        }
        next = stateSize;
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }

    result_type operator()() {
        if (next >= stateSize) [[unlikely]] {
            refill();
        }
        return output[next++];
    }

    void discard(unsigned long long count) {
        for (; count > 0; --count) {
            (*this)();
        }
    }

    // Equal engines give the same values from here on.
    friend bool operator==(const MersenneTwister& a, const MersenneTwister& b) {
        return a.next == b.next && a.state == b.state;
    }

    static uint32_t temper(uint32_t z) {
        z ^= z >> 11;
        z ^= (z << 7) & 0x9D2C5680u;
        z ^= (z << 15) & 0xEFC60000u;
        z ^= z >> 18;
        return z;
    }

    static uint32_t twist(uint32_t word, uint32_t nextWord, uint32_t farWord) {
        const uint32_t y = (word & 0x80000000u) | (nextWord & 0x7FFFFFFFu);
        return farWord ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908B0DFu);
    }

    // Twists the state into the next block and tempers it into output.
    void refill();

    std::array<uint32_t, stateSize> state{};
    std::array<uint32_t, stateSize> output{};
    size_t next = stateSize;
};

struct RandomStream {
    explicit RandomStream(uint32_t seed) : gen(seed) {}
    MersenneTwister gen;
};

// A uniform integer in 1..n (n >= 1): (next value mod n) + 1, one value per call.
inline int32_t randomUpTo(RandomStream& random, int32_t n) {
    return static_cast<int32_t>(random.gen() % static_cast<uint32_t>(n)) + 1;
}

// True when two draws of randomUpTo(n) are equal; always takes both draws.
// Two values are equal mod n exactly when n divides their difference: for the
// constant odds of the callers that is one multiplication, not two remainders.
inline bool chanceOneIn(RandomStream& random, int32_t n) {
    const int64_t a = random.gen();
    const int64_t b = random.gen();
    return (a - b) % n == 0;
}

}  // namespace quillow
