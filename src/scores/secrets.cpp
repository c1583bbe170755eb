/*
 * Draws random bytes from the kernel to make tokens and seeds, and hashes and compares text. Both
 * generators go through Fill, which either fills the whole buffer or throws, so neither can return
 * a partly random value.
 */
#include "scores/secrets.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace scores {
namespace {

void Fill(unsigned char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, hence the
        // loop.
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        got += static_cast<std::size_t>(r);
    }
}

}  // namespace

std::string RandomToken(std::size_t bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> raw(bytes);
    Fill(raw.data(), raw.size());
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (const unsigned char b : raw) {
        // Old bits shift out of the top of acc harmlessly, as at most 13 are pending at once.
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    // Pads the leftover bits with zeros: 32 bytes give 42 full characters and 4 bits over, so 43
    // characters.
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

std::uint32_t RandomSeed() {
    unsigned char b[4];
    Fill(b, 4);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

bool SameHash(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Gathers differences without an early exit; only unequal lengths return at once.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace scores
