#pragma once
// Keys, tokens and seeds from the system's secure random source; what the board keeps of them is a
// SHA-256 hash.
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

// `bytes` random bytes as URL-safe base64 without padding (a 32-byte key: 256 bits). Throws on a
// random source that fails.
std::string RandomToken(std::size_t bytes = 32);
std::uint32_t RandomSeed();
std::string Sha256Hex(std::string_view data);
// Compares two equal-length hashes in time independent of where they differ.
bool SameHash(std::string_view a, std::string_view b);

}  // namespace scores
