// The null back end's picture files, without a library to decode or compress them. BMP files of the
// kind the tests write (24 bits a pixel, uncompressed) decode to their pixels; a PNG, whose pixels
// are compressed, decodes to a picture of the size its header gives with every pixel transparent:
// the game's pictures load, tile and measure as they do with real pixels, and draw nothing.
// Screenshots are real PNG files, stored without compression.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/raster/pixel_order.h"

namespace platform::detail {
namespace {

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// An uncompressed 24-bit BMP (rows bottom-up, or top-down with a negative height); an empty picture
// for any other kind, or when the file is shorter than its pixels.
raster::Picture DecodeBmp(const unsigned char* bytes, std::size_t size, const PictureHeader& header) {
    constexpr std::size_t kInfoEnd = 34;  // through the compression field
    if (size < kInfoEnd || Le32(bytes + 14) < 40 || Le16(bytes + 26) != 1 || Le16(bytes + 28) != 24 ||
        Le32(bytes + 30) != 0) {
        return {};
    }
    const bool topDown = static_cast<std::int32_t>(Le32(bytes + 22)) < 0;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    const std::size_t offset = Le32(bytes + 10);
    if (offset > size || (size - offset) / rowBytes < static_cast<std::size_t>(height)) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            bytes + offset + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + static_cast<std::size_t>(x) * 3;
            pixels[static_cast<std::size_t>(y) * width + x] =
                raster::InOrder(0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 |
                                    static_cast<std::uint32_t>(p[1]) << 8 | p[0],
                                raster::kHeldOrder);
        }
    }
    return raster::Picture(width, height, std::move(pixels));
}

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutBe32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// A PNG chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = typeAt; i < out.size(); ++i) crc = CrcTable()[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    PutBe32(out, crc ^ 0xFFFFFFFFu);
}

// The frame as an RGB PNG whose zlib stream holds the rows in stored (uncompressed) blocks.
std::vector<unsigned char> EncodePng(const raster::Canvas& frame) {
    const int w = frame.Width(), h = frame.Height();
    std::vector<unsigned char> rows;
    rows.reserve(static_cast<std::size_t>(w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = frame.Pixels()[static_cast<std::size_t>(y) * w + x];
            rows.push_back(static_cast<unsigned char>(p >> 16));
            rows.push_back(static_cast<unsigned char>(p >> 8));
            rows.push_back(static_cast<unsigned char>(p));
        }
    }
    std::vector<unsigned char> zlib{0x78, 0x01};
    constexpr std::size_t kStoredBlock = 65535;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(kStoredBlock, rows.size() - at);
        zlib.push_back(at + n == rows.size() ? 1 : 0);  // the last block, stored
        zlib.push_back(static_cast<unsigned char>(n));
        zlib.push_back(static_cast<unsigned char>(n >> 8));
        zlib.push_back(static_cast<unsigned char>(~n));
        zlib.push_back(static_cast<unsigned char>(~n >> 8));
        zlib.insert(zlib.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                    rows.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < rows.size());
    std::uint32_t a = 1, b = 0;
    for (const unsigned char c : rows) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(zlib, b << 16 | a);

    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    PutBe32(ihdr, static_cast<std::uint32_t>(w));
    PutBe32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits a channel, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

raster::Picture DecodePictureBytes(const unsigned char* bytes, std::size_t size, PictureFormat format) {
    const std::optional<PictureHeader> header = ReadPictureHeader(bytes, size);
    if (!header || header->format != format) return {};
    if (format == PictureFormat::kBmp) return DecodeBmp(bytes, size, *header);
    const std::size_t pixels = static_cast<std::size_t>(header->width * header->height);
    return raster::Picture(static_cast<int>(header->width), static_cast<int>(header->height),
                           std::vector<std::uint32_t>(pixels, 0u));
}

void ReadyPictureDecodingOnThreads() {}

bool WritePngFile(const raster::Canvas& frame, const std::string& path, std::string* error) {
    const std::vector<unsigned char> png = EncodePng(frame);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (out) out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// The player's own folder is the system's to give; a run on the null back end has none, so it
// never writes into the home of whoever runs the tests.
std::string UserDataFolder(std::string* error) {
    *error = "the null back end keeps no folder for the player's files";
    return "";
}

}  // namespace platform::detail
