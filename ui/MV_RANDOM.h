#pragma once
// The program's one random generator (the old runtime's Rnd and Randomize): the
// message box draws its placement from it and the lock-retry protocol its pauses;
// the engine start seeds it from the clock.

#include <cstdint>

// A uniform number in [0, 1).
double ut7rnd();
void ut7randomize(std::uint64_t seed);
