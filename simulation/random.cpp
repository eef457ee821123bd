#include "simulation/random.h"

namespace quillow {

// Out of line: it runs once per 624 values, so the draws stay small where
// they are inlined. Where the compiler can, it builds an AVX2 copy beside
// the plain one and picks it at load time on processors that have it: the
// same operations on the same words, twice as many at once.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void MersenneTwister::refill() {
    // The reference algorithm's three loops, each free of loop-carried
    // dependences so that it vectorises, with the tempering folded in.
    constexpr size_t split = stateSize - shiftSize;
    for (size_t i = 0; i < split; ++i) {
        state[i] = twist(state[i], state[i + 1], state[i + shiftSize]);
        output[i] = temper(state[i]);
    }
    for (size_t i = split; i < stateSize - 1; ++i) {
        state[i] = twist(state[i], state[i + 1], state[i - split]);
        output[i] = temper(state[i]);
    }
    state[stateSize - 1] = twist(state[stateSize - 1], state[0], state[shiftSize - 1]);
    output[stateSize - 1] = temper(state[stateSize - 1]);
    next = 0;
}

}  // namespace quillow
