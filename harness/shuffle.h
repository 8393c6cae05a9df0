#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "harness/case.h"

namespace harness {

// Any value but "0" shuffles the run, as --shuffle does.
inline constexpr std::string_view kShuffleVariable = "ISSUES_TEST_SHUFFLE";

// A seed from 0 to 2^64-1 shuffles the run in its order, as --shuffle-seed does.
inline constexpr std::string_view kShuffleSeedVariable = "ISSUES_TEST_SHUFFLE_SEED";

// Puts `cases` in the random order that `seed` gives. The order depends on the seed
// and the names of the cases alone, so a printed seed replays a run's start order
// with any number of threads, on any platform.
void shuffle_cases(std::span<Case> cases, std::uint64_t seed);

// The seed of --shuffle: nanoseconds since 1970 on the system clock.
std::uint64_t seed_from_clock();

}  // namespace harness
