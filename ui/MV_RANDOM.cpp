/*
 * Both functions share one Mersenne Twister, built on first use with a fixed seed, so without
 * ut7randomize each run draws the same sequence.
 */
#include "ui/MV_RANDOM.h"

#include <random>

namespace {
std::mt19937_64& generator()
{
    static std::mt19937_64 g(0x5eed5eedULL);
    return g;
}
} // namespace

double ut7rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator()); }

void ut7randomize(std::uint64_t seed) { generator().seed(seed); }
