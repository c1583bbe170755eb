/*
 * Reads a picture's format and size from its first bytes and decides whether it is small enough to
 * decode. ReadPictureHeader tries PNG, then BMP, and each reader checks the length before it
 * touches a field, so a short buffer gives nothing. PictureRefusal then weighs that header
 * together with the file's length.
 */
#include "platform/core/picture_header.h"

#include <cstdint>
#include <cstring>

namespace platform::detail {
namespace {

// Bytes are widened to unsigned before shifting, because 0x80 << 24 would not fit a signed int.
std::uint32_t Big32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Little32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
unsigned Little16(const unsigned char* p) {
    return p[0] | (unsigned{p[1]} << 8);
}

std::optional<PictureHeader> ReadPng(const unsigned char* bytes, std::size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The decoder insists that IHDR comes first, so its size is the size decoded.
    if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    // The signature, chunk length and chunk type take 16 bytes, then come width and height, hence
    // the minimum of 24.
    const long long w = Big32(bytes + 16), h = Big32(bytes + 20);
    if (w == 0 || h == 0) return std::nullopt;
    return PictureHeader{PictureFormat::kPng, w, h};
}

std::optional<PictureHeader> ReadBmp(const unsigned char* bytes, std::size_t size) {
    if (size < 18 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    // The info header follows a 14-byte file header and starts with its own size, which tells the
    // layouts apart.
    const std::uint32_t infoSize = Little32(bytes + 14);
    long long w = 0, h = 0;
    if (infoSize == 12) {  // the old OS/2 header: unsigned 16-bit sizes
        if (size < 22) return std::nullopt;
        w = Little16(bytes + 18);
        h = Little16(bytes + 20);
    } else if (infoSize >= 16) {  // signed 32-bit; a negative height means rows stored top-down
        if (size < 26) return std::nullopt;
        // The cast through int32_t recovers the sign: a stored height of 0xFFFFFE00 becomes -512,
        // then 512 rows.
        w = static_cast<std::int32_t>(Little32(bytes + 18));
        h = static_cast<std::int32_t>(Little32(bytes + 22));
        // Negating in long long keeps even -2147483648 from overflowing.
        if (h < 0) h = -h;
    } else {
        return std::nullopt;
    }
    if (w <= 0 || h == 0) return std::nullopt;
    return PictureHeader{PictureFormat::kBmp, w, h};
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const unsigned char* bytes, std::size_t size) {
    if (bytes == nullptr) return std::nullopt;
    if (std::optional<PictureHeader> png = ReadPng(bytes, size)) return png;
    return ReadBmp(bytes, size);
}

const char* PictureRefusal(const PictureHeader& header, long long fileBytes) {
    if (header.width > kLargestPictureSide || header.height > kLargestPictureSide) {
        return "wider or taller than 8192 pixels";
    }
    // Both sides are at most 8192 by now, so the product stays small. 8192 x 2048 is exactly the
    // limit and passes; 8192 x 2049 is refused.
    if (header.width * header.height > kLargestPictureArea) return "more than 4096 x 4096 pixels";
    if (fileBytes > kLargestPictureFileBytes) return "a file larger than 64 MiB";
    return nullptr;
}

}  // namespace platform::detail
