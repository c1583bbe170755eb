// One generator for the whole game. The mapping to 0..n is our own (rejection sampling on the raw
// 32-bit output), so a seed gives the same numbers with every standard library.
#include "platform/random.h"

#include <cstdint>
#include <random>

#include "platform/core/core_parts.h"

namespace platform {
namespace {
std::mt19937& Generator() {
    static std::mt19937 generator(1);
    return generator;
}
}  // namespace

int Random(int n) {
    if (n <= 0) return 0;
    const std::uint64_t range = static_cast<std::uint64_t>(n) + 1;
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % range);
    std::uint64_t v;
    do {
        v = Generator()();
    } while (v >= limit);
    return static_cast<int>(v % range);
}

namespace detail {
void SeedRandom(unsigned seed) {
    Generator().seed(seed);
}
}  // namespace detail
}  // namespace platform
