// The rows of every image come out of GifLines as giflib's DGifGetLine gives them, and a damaged
// image fails at the same row: the two read the same file side by side, on the game's movies, on
// streams of codes of every size (the table filled to 12 bits and used on without a clear, clears
// anywhere, the end code early, codes not in the table), and on small movies cut short or with
// bytes changed.
#include "platform/movie/gif_lines.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gif_writer.h"

namespace {

using platform::movie::GifLines;

struct Bytes {
    const std::vector<std::uint8_t>* data;
    std::size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
    Bytes& b = *static_cast<Bytes*>(gif->UserData);
    const std::size_t left = b.data->size() - b.at;
    const std::size_t take = std::min(left, static_cast<std::size_t>(n));
    std::copy_n(b.data->data() + b.at, take, out);
    b.at += take;
    return static_cast<int>(take);
}

// What reading a file gave: each image's rows, then where and whether it failed.
struct Reading {
    std::vector<std::vector<std::uint8_t>> rows;
    std::string end;
    bool operator==(const Reading&) const = default;
};

// The file read record by record, each image's rows by giflib's DGifGetLine or by GifLines.
Reading ReadAll(const std::vector<std::uint8_t>& file, bool ours) {
    Reading r;
    Bytes bytes{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&bytes, ReadBytes, &error);
    if (gif == nullptr) {
        r.end = "not opened";
        return r;
    }
    GifLines lines;
    for (int image = 0;; ++image) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            r.end = "record failed before image " + std::to_string(image);
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            r.end = "ended after " + std::to_string(image) + " images";
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            bool ok = DGifGetExtension(gif, &code, &block) != GIF_ERROR;
            while (ok && block) ok = DGifGetExtensionNext(gif, &block) != GIF_ERROR;
            if (!ok) {
                r.end = "extension failed before image " + std::to_string(image);
                break;
            }
            --image;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) {
            r.end = "image " + std::to_string(image) + " unreadable";
            break;
        }
        const int w = gif->Image.Width, h = gif->Image.Height;
        if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > 1024 * 1024) {
            r.end = "image " + std::to_string(image) + " too large";
            break;
        }
        lines.Start(gif, static_cast<long long>(w) * h);
        bool failed = false;
        for (int y = 0; y < h && !failed; ++y) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
            failed = ours ? !lines.Read(row.data(), w) : DGifGetLine(gif, row.data(), w) == GIF_ERROR;
            if (failed) {
                r.end = "image " + std::to_string(image) + " failed at row " + std::to_string(y);
            } else {
                r.rows.push_back(std::move(row));
            }
        }
        if (failed) break;
    }
    DGifCloseFile(gif, &error);
    return r;
}

void ExpectSameAsGiflib(const std::vector<std::uint8_t>& file) {
    const Reading theirs = ReadAll(file, false);
    const Reading ours = ReadAll(file, true);
    EXPECT_EQ(ours.end, theirs.end);
    ASSERT_EQ(ours.rows.size(), theirs.rows.size());
    for (std::size_t i = 0; i < ours.rows.size(); ++i) ASSERT_EQ(ours.rows[i], theirs.rows[i]) << "row " << i;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// A one-image GIF of w x h whose data is the given codes, each as wide as a reader expects it
// (giflib's rule: one bit more each time the table passes a power of two, up to 12, back to the
// start at a clear), in blocks of `blockSize` bytes.
std::vector<std::uint8_t> CodesGif(int w, int h, int codeSize, const std::vector<int>& codes,
                                   int blockSize = 255) {
    std::vector<std::uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&f](int v) {
        f.push_back(static_cast<std::uint8_t>(v));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(w);
    put16(h);
    f.insert(f.end(), {0xF7, 0, 0});  // a global palette of 256
    for (int i = 0; i < 256; ++i) f.insert(f.end(), {static_cast<std::uint8_t>(i), 0, 0});
    f.push_back(0x2C);
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    f.push_back(0);
    f.push_back(static_cast<std::uint8_t>(codeSize));
    std::vector<std::uint8_t> packed;
    const int clear = 1 << codeSize;
    int running = clear + 2, bits = codeSize + 1, max = 1 << bits;
    std::uint32_t acc = 0;
    int held = 0;
    for (int code : codes) {
        acc |= static_cast<std::uint32_t>(code & ((1 << bits) - 1)) << held;
        held += bits;
        while (held >= 8) {
            packed.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            held -= 8;
        }
        if (code == clear) {
            running = clear + 2;
            bits = codeSize + 1;
            max = 1 << bits;
        } else if (running < 4097 && ++running > max && bits < 12) {
            max <<= 1;
            ++bits;
        }
    }
    if (held > 0) packed.push_back(static_cast<std::uint8_t>(acc));
    for (std::size_t at = 0; at < packed.size(); at += blockSize) {
        const std::size_t n = std::min(packed.size() - at, static_cast<std::size_t>(blockSize));
        f.push_back(static_cast<std::uint8_t>(n));
        f.insert(f.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

TEST(GifLines, TheGamesMoviesReadAsGiflibReadsThem) {
    for (const char* name : {"movie1.gif", "movie2.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> file = FileBytes(std::string(PELMARK_TEST_ASSETS) + "/pic/" + name);
        ASSERT_FALSE(file.empty());
        ExpectSameAsGiflib(file);
    }
}

// Code streams a writer would not make: random codes mostly from the table (so strings grow long
// and the table fills to 12 bits and is used on full), some clears and end codes, codes beyond the
// table, at every code size giflib takes, cut into blocks of every size.
TEST(GifLines, EveryCodeStreamReadsAsGiflibReadsIt) {
    std::mt19937 random(17);
    for (int trial = 0; trial < 400; ++trial) {
        const int codeSize = static_cast<int>(random() % 9);  // 0 to 8
        const int clear = 1 << codeSize;
        const int oddity = static_cast<int>(random() % 4);  // 0: none; more: more often
        // Without oddities, pictures large enough and strings short enough for the table to fill.
        const int w = 1 + static_cast<int>(random() % 200);
        const int h = 1 + static_cast<int>(random() % (oddity == 0 ? 400 : 60));
        const unsigned fromTable = oddity == 0 ? 150 : 600;
        std::vector<int> codes;
        int defined = clear + 1;  // the largest code the table may hold now
        const int count = 50 + static_cast<int>(random() % 6000);
        for (int i = 0; i < count; ++i) {
            const unsigned roll = random() % 1000;
            int code;
            if (i == 0 && random() % 2 == 0) {
                code = clear;
            } else if (oddity > 0 && roll < static_cast<unsigned>(oddity) * 2) {
                code = clear;
            } else if (oddity > 0 && roll < static_cast<unsigned>(oddity) * 3) {
                code = clear + 1;  // the end code, early or not
            } else if (oddity > 0 && roll < static_cast<unsigned>(oddity) * 6) {
                code = static_cast<int>(random() % 4096);  // anything at all
            } else if (roll < fromTable && defined > clear + 1) {
                code = clear + 2 + static_cast<int>(random() % static_cast<unsigned>(defined - clear - 1));
            } else {
                code = static_cast<int>(random() % static_cast<unsigned>(clear));
            }
            codes.push_back(code);
            if (code == clear) {
                defined = clear + 1;
            } else if (defined < 4095 && i > 0) {
                ++defined;
            }
        }
        if (random() % 2 == 0) codes.push_back(clear + 1);
        const int blockSize = 1 + static_cast<int>(random() % 255);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": code size " << codeSize << ", " << w << "x"
                                        << h << ", " << codes.size() << " codes, blocks of " << blockSize);
        ExpectSameAsGiflib(CodesGif(w, h, codeSize, codes, blockSize));
        if (HasFatalFailure()) return;
    }
}

// Small movies of every kind of frame (interlaced, see-through, placed off the corner), whole, cut
// short at every length, and with single bytes changed.
TEST(GifLines, DamagedMoviesFailWhereGiflibFails) {
    std::mt19937 random(23);
    std::vector<giftest::Frame> frames;
    giftest::Frame a;
    a.width = 13;
    a.height = 11;
    for (int i = 0; i < a.width * a.height; ++i)
        a.indices.push_back(static_cast<std::uint8_t>((i / 7 + i % 3) % 8));
    frames.push_back(a);
    giftest::Frame b = a;
    b.interlace = true;
    b.transparent = 0;
    frames.push_back(b);
    giftest::Frame c = giftest::Solid(5, 4, 3, 10);
    c.left = 4;
    c.top = 6;
    frames.push_back(c);
    const std::string path = testing::TempDir() + "gif_lines_damaged.gif";
    ASSERT_TRUE(giftest::WriteGif(path, 13, 11, frames));
    const std::vector<std::uint8_t> whole = FileBytes(path);
    std::remove(path.c_str());
    ASSERT_FALSE(whole.empty());
    ExpectSameAsGiflib(whole);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "cut to " << n << " bytes");
        ExpectSameAsGiflib(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
    }
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<std::uint8_t> changed = whole;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < changes; ++k) {
            changed[random() % changed.size()] = static_cast<std::uint8_t>(random());
        }
        SCOPED_TRACE(testing::Message() << "changed, trial " << trial);
        ExpectSameAsGiflib(changed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
