#include "harness/shuffle.h"

#include <chrono>
#include <utility>

namespace harness {

namespace {

// FNV-1a over every name, each followed by a zero byte so that ["ab", "c"] and
// ["a", "bc"] differ.
std::uint64_t hash_names(std::span<const Case> cases) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const Case& entry : cases) {
    for (const char c : entry.name) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    }
    hash *= 0x100000001b3;
  }
  return hash;
}

// SplitMix64: small, and defined here bit for bit, unlike the standard library's
// distributions, whose output may differ between implementations.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t state) : state_(state) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

  // A number below `bound` (> 0), without the bias of a plain modulo.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t limit = -bound % bound;
    for (;;) {
      const std::uint64_t value = next();
      if (value >= limit) {
        return value % bound;
      }
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace

void shuffle_cases(std::span<Case> cases, std::uint64_t seed) {
  SplitMix64 random(seed ^ hash_names(cases));
  for (std::size_t i = cases.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.below(i));
    std::swap(cases[i - 1], cases[j]);
  }
}

std::uint64_t seed_from_clock() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count());
}

}  // namespace harness
