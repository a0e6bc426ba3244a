#pragma once
// Deterministic random numbers per engine, seeded from the session's seed (`--seed`), so a run replays.
#include <cstdint>
#include <random>

namespace eng {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) : rng_(seed) {}
  void Seed(uint64_t seed) { rng_.seed(seed); }
  // Uniform integer in [minInclusive, maxInclusive]; minInclusive when the range is empty.
  int Range(int minInclusive, int maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxInclusive)(rng_);
  }
  // Uniform float in [0, 1).
  float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }
  std::mt19937_64& generator() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

}  // namespace eng
