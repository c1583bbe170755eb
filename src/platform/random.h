#pragma once
namespace platform {
// A whole number from 0 to n inclusive (0 for n <= 0), from the platform's one random source.
int Random(int n);
}  // namespace platform
