#pragma once
// What a picture file says about itself before it is decoded, and the largest picture the game
// agrees to decode. Picture files are the game's one outside input (players swap them), and a
// decoder allocates what the header asks for before it reads a single pixel, so the size is
// checked here first.
#include <cstddef>
#include <optional>

namespace platform::detail {

// A 480x640 game has no use for more: at most 8192 pixels a side (long tile strips stay
// possible) and 4096 x 4096 pixels in all, 64 MiB once decoded. The file itself may hold at most
// 64 MiB, which also bounds the decoder's time (it never does more than read the file once and
// fill the pixels).
inline constexpr int kLargestPictureSide = 8192;
inline constexpr long long kLargestPictureArea = 4096LL * 4096LL;
inline constexpr long long kLargestPictureFileBytes = 64LL << 20;

enum class PictureFormat { kPng, kBmp };

struct PictureHeader {
    PictureFormat format;
    long long width;
    long long height;
};

// Enough of a file's start for ReadPictureHeader.
inline constexpr std::size_t kPictureHeaderBytes = 26;

// The format and size a PNG or BMP file's first bytes declare; nothing for any other format, a
// damaged header or a size of zero.
std::optional<PictureHeader> ReadPictureHeader(const unsigned char* bytes, std::size_t size);

// Why a picture of this header and file length is not decoded, or nullptr when it may be.
const char* PictureRefusal(const PictureHeader& header, long long fileBytes);

}  // namespace platform::detail
