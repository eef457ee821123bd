// The one random stream that every decision of the world draws from.
#pragma once

#include <cstdint>
#include <random>

namespace quillow {

struct RandomStream {
    explicit RandomStream(uint32_t seed) : gen(seed) {}
    std::mt19937 gen;
};

// A uniform integer in 1..n (n >= 1): (next value mod n) + 1, one value per call.
inline int32_t randomUpTo(RandomStream& random, int32_t n) {
    return static_cast<int32_t>(random.gen() % static_cast<uint32_t>(n)) + 1;
}

// True when two draws of randomUpTo(n) are equal; always takes both draws.
inline bool chanceOneIn(RandomStream& random, int32_t n) {
    const int32_t a = randomUpTo(random, n);
    const int32_t b = randomUpTo(random, n);
    return a == b;
}

}  // namespace quillow
