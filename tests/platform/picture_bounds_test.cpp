// Picture files whose header asks for more than the game decodes: refused before any decoding,
// drawn as nothing, warned about once, and the game goes on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/core_parts.h"
#include "platform/core/decode_budget.h"
#include "platform/core/picture_file.h"
#include "platform/core/picture_header.h"
#include "platform_fixture.h"

namespace {

using platform::detail::PictureFormat;
using platform::detail::PictureHeader;
using Bytes = std::vector<unsigned char>;

// Most significant byte first, the order PNG uses for lengths, sides and checksums: 30000 (0x7530)
// goes out as 00 00 75 30.
void PutBig32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}
// Least significant byte first, as BMP stores its numbers. Only the low `bytes` bytes are kept,
// and a negative number cast to unsigned comes out in two's complement: -480 in four bytes is 20
// FE FF FF.
void PutLittle(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. It starts from all ones
// and is inverted at the end; leaving out either step gives a checksum that PNG readers reject.
std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends one chunk: length, four-letter type, data, checksum. The length counts the data alone,
// while the checksum covers type and data.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, which keeps the length out of the checksum. It is an
    // index and not a pointer because the inserts below may move the buffer.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A well-formed PNG (right checksums) of a few bytes whose header declares width x height RGBA
// pixels: the kind of file that made the decoder allocate gigabytes.
Bytes LyingPng(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBig32(ihdr, width);
    PutBig32(ihdr, height);
    // With the two sides before them these five bytes make the 13 that an IHDR holds.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, not interlaced
    PutChunk(out, "IHDR", ihdr);
    // Five zero bytes, stored uncompressed: far less than the header promises.
    PutChunk(out, "IDAT", {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 0, 0, 0, 0, 0, 0x00, 0x05, 0x00, 0x01});
    PutChunk(out, "IEND", {});
    return out;
}

// The start of a BMP file with an info header of infoSize bytes.
Bytes BmpHeader(std::uint32_t infoSize, std::int32_t width, std::int32_t height) {
    Bytes out = {'B', 'M'};
    PutLittle(out, 0, 4);
    PutLittle(out, 0, 4);
    // Where the pixels begin: the 14-byte file header plus the info header, so 54 for an info size
    // of 40.
    PutLittle(out, 14 + infoSize, 4);
    PutLittle(out, infoSize, 4);
    // The 12-byte info header has 16-bit sides, the larger ones 32-bit. Writing four bytes there
    // would push the fields after them out of place.
    const int sizeBytes = infoSize == 12 ? 2 : 4;
    PutLittle(out, static_cast<std::uint32_t>(width), sizeBytes);
    PutLittle(out, static_cast<std::uint32_t>(height), sizeBytes);
    PutLittle(out, 1, 2);
    // The last field written. For an info size of 12 the header is now whole at 26 bytes; for 40
    // or 124 the output stops at byte 30, so a caller wanting a longer file must pad it.
    PutLittle(out, 24, 2);
    return out;
}

TEST(PictureHeader, DeclaredSizeIsReadAndBoundedBeforeDecoding) {
    struct Case {
        const char* what;
        Bytes bytes;
        // Given apart from `bytes`, so that a file over 64 MiB can be tried without building one.
        long long fileBytes;
        bool readable;
        // 64-bit, since 4294967295 columns and 2147483648 rows do not fit an int. Compared only
        // when the header is readable.
        long long width, height;
        bool refused;
    };
    const Bytes png = LyingPng(30000, 30000);
    // The cases sit on both sides of each limit: 8192 x 2048 and 4096 x 4096 are both exactly
    // 16777216 pixels and pass, while 4096 x 4097 is 4096 pixels more and is refused. The PNG cut
    // at 20 bytes has its width (bytes 16 to 19) but no height.
    const Case cases[] = {
        {"PNG of 30000 x 30000", png, 100, true, 30000, 30000, true},
        {"PNG at the largest side and area", LyingPng(8192, 2048), 100, true, 8192, 2048, false},
        {"PNG one pixel too wide", LyingPng(8193, 1), 100, true, 8193, 1, true},
        {"PNG of 4096 x 4096", LyingPng(4096, 4096), 100, true, 4096, 4096, false},
        {"PNG one row over the area", LyingPng(4096, 4097), 100, true, 4096, 4097, true},
        {"PNG of 4 billion x 1", LyingPng(0xFFFFFFFFu, 1), 100, true, 0xFFFFFFFFLL, 1, true},
        {"PNG in a file over 64 MiB", LyingPng(16, 16), (64LL << 20) + 1, true, 16, 16, true},
        {"PNG of zero width", LyingPng(0, 5), 100, false, 0, 0, false},
        {"PNG cut inside its header", Bytes(png.begin(), png.begin() + 20), 20, false, 0, 0, false},
        {"PNG without IHDR first",
         [&] {
             Bytes b = png;
             // Byte 12 is the first letter of the chunk type, after the 8-byte signature and the
             // 4-byte length.
             b[12] = 'X';
             return b;
         }(),
         100, false, 0, 0, false},
        {"BMP stored bottom-up", BmpHeader(40, 640, 480), 100, true, 640, 480, false},
        {"BMP stored top-down", BmpHeader(40, 640, -480), 100, true, 640, 480, false},
        {"BMP of -2^31 rows", BmpHeader(40, 1, INT32_MIN), 100, true, 1, 2147483648LL, true},
        {"BMP of negative width", BmpHeader(124, -5, 5), 100, false, 0, 0, false},
        {"OS/2 BMP of 65535 x 65535", BmpHeader(12, 65535, 65535), 100, true, 65535, 65535, true},
        {"BMP with an unknown info size", BmpHeader(8, 5, 5), 100, false, 0, 0, false},
        {"JPEG start", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, 100, false, 0, 0, false},
        {"nothing", {}, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PictureHeader> header =
            platform::detail::ReadPictureHeader(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(header.has_value(), c.readable);
        if (!header) continue;
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        // A null refusal means the picture may be decoded; otherwise the result is the reason.
        EXPECT_EQ(platform::detail::PictureRefusal(*header, c.fileBytes) != nullptr, c.refused);
    }
}

// The temporary stream closes at the end of the statement, so the file is complete on return. The
// folder must exist already; the fixture makes "pic" before it calls PrepareData.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class HugePictures : public pelmark_test::HeadlessPlatform {
  protected:
    void PrepareData() override {
        WriteFile(dataDir / "pic" / "huge.png", LyingPng(30000, 30000));
        Bytes bmp = BmpHeader(40, 30000, 30000);
        // Gives the 30-byte header something after it, still far less than 30000 x 30000 pixels
        // need.
        bmp.resize(200, 0x7F);
        WriteFile(dataDir / "pic" / "huge.bmp", bmp);
        pelmark_test::WriteBmp(dataDir / "pic" / "fine.bmp", 2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
    }
};

TEST_F(HugePictures, AreHandlesThatDrawNothingWithOneWarningEachAndTheGameGoesOn) {
    for (const char* file : {"pic/huge.png", "pic/huge.bmp"}) {
        SCOPED_TRACE(file);
        testing::internal::CaptureStderr();
        std::vector<platform::Handle> handles;
        for (int load = 0; load < 3; ++load) {
            handles.push_back(platform::LoadImage(file));
            ASSERT_NE(handles.back(), -1);
            platform::DrawImage(0, 0, handles.back(), false);
            platform::DrawImageCentred(240, 320, 2.0, 0.5, handles.back(), true, false);
            platform::ReleaseHandle(handles.back());  // released, so the next load opens the file again
        }
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Pixel(0, 0), 0u);
        // The centre of the 480 x 640 back buffer, where the centred draws were aimed.
        EXPECT_EQ(Pixel(240, 320), 0u);
        EXPECT_NE(warnings.find(file), std::string::npos) << warnings;
        // First and last mention at the same place means a single one. Both searches also agree
        // when there is none, hence the check before this.
        EXPECT_EQ(warnings.find(file), warnings.rfind(file)) << "warned more than once:\n" << warnings;
    }
    // A sound picture must still load and draw after the refusals.
    const platform::Handle fine = platform::LoadImage("pic/fine.bmp");
    platform::DrawImage(0, 0, fine, false);
    EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
}

// Each a valid 4096 x 4096 picture, 64 MiB decoded: eight fill the pictures' budget.
class PicturesPastTheBudget : public pelmark_test::HeadlessPlatform {
  protected:
    void PrepareData() override {
        // Eight to fill the budget and two to go past it. Each is at the largest area allowed, so
        // the header check lets it through and only the budget can turn it away.
        for (int i = 0; i < 10; ++i) WriteFile(dataDir / "pic" / Name(i), LyingPng(4096, 4096));
    }
    static std::string Name(int i) { return "big" + std::to_string(i) + ".png"; }
    static platform::Handle Load(int i) { return platform::LoadImage(("pic/" + Name(i)).c_str()); }
    // Asks by path, not by handle, so it can also set off a load of a picture that no handle
    // holds, as it does for big9 at the end of the test.
    static bool HasPixels(int i) {
        const auto file =
            platform::detail::OpenPictureFile(platform::detail::ResolveDataPath(("pic/" + Name(i)).c_str()));
        return file && file->Get() != nullptr;
    }
};

TEST_F(PicturesPastTheBudget, DrawAsNothingWithOneWordUntilPicturesAreLetGo) {
    const platform::detail::DecodeBudget& budget = platform::detail::PictureBudget();
    std::vector<platform::Handle> held;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 8; ++i) held.push_back(Load(i));
    // Decoded, all of them (so none is still being decoded when let go of below).
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(HasPixels(i)) << i;
    // The eighth picture brings the total to exactly 512 MiB without a warning: the limit itself
    // may be reached.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(budget.Used(), budget.Limit());

    testing::internal::CaptureStderr();
    const platform::Handle over = Load(8);
    const platform::Handle alsoOver = Load(9);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("big8.png: the 512 MiB for decoded pictures are used up; it is drawn as nothing"),
              std::string::npos)
        << said;
    // Unlike the refused headers, which warn once per file, a full budget is reported once, for
    // the first picture that finds no room.
    EXPECT_EQ(said.find("big9.png"), std::string::npos) << "said more than once:\n" << said;
    // As a damaged picture: its size is the header's, and it draws nothing.
    int w = 0, h = 0;
    ASSERT_EQ(platform::GetImageSize(over, &w, &h), 0);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 4096);
    EXPECT_FALSE(HasPixels(8));
    EXPECT_EQ(budget.Used(), budget.Limit());

    // A picture let go of is kept while there is room; a load that needs the room lets it go.
    platform::ReleaseHandle(held[0]);
    // Both were turned away for lack of room, so letting go of them frees no pixels; the room for
    // big9 has to come from big0.
    platform::ReleaseHandle(over);
    platform::ReleaseHandle(alsoOver);
    EXPECT_TRUE(HasPixels(9));
    // big1 is still held, so making room for big9 must not have cost it its pixels.
    EXPECT_TRUE(HasPixels(1));
    // Still full: 64 MiB went out with big0 and 64 MiB came in with big9.
    EXPECT_EQ(budget.Used(), budget.Limit());
    for (const platform::Handle handle : held) platform::ReleaseHandle(handle);
}

}  // namespace
