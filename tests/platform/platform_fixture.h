#pragma once
// A headless platform over a data directory of its own, started by the shared pass driver
// (main/pass_driver.h), and a way to look at the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "main/pass_driver.h"
#include "platform/platform.h"
#include "platform/core/core_parts.h"
#include "platform/harness/start_options.h"

namespace pelmark_test {

// Writes a 24-bit BMP (the image loader reads BMP as well as PNG). pixels: 0xRRGGBB, row-major.
inline void WriteBmp(const std::filesystem::path& path, int w, int h, const std::vector<std::uint32_t>& pixels) {
    // BMP rows are padded to a multiple of four bytes: w = 3 needs 9, and (9 + 3) & ~3 gives 12.
    const int rowBytes = (w * 3 + 3) & ~3;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * h);
    std::vector<unsigned char> out;
    const auto put16 = [&](unsigned v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    const auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    out.push_back('B');
    out.push_back('M');
    put32(54 + dataSize);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(w));
    // A positive height declares the rows bottom-up, which is why the loop below starts at h - 1.
    put32(static_cast<std::uint32_t>(h));
    put16(1);
    put16(24);
    put32(0);
    put32(dataSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
            out.push_back(p & 0xFF);
            out.push_back((p >> 8) & 0xFF);
            out.push_back((p >> 16) & 0xFF);
        }
        for (int pad = w * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                static_cast<std::streamsize>(out.size()));
}

class HeadlessPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("pelmark-platform-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dataDir / "pic");
        PrepareData();
        platform::StartOptions options;
        options.dataDir = dataDir.string();
        AdjustOptions(options);
        driver = std::make_unique<PassDriver>(options);
        ASSERT_TRUE(driver->Started()) << platform::StartError();
        platform::ClearScreen();
    }
    void TearDown() override {
        driver.reset();
        platform::SetStartOptions({});
        std::filesystem::remove_all(dataDir);
    }
    virtual void PrepareData() {}
    virtual void AdjustOptions(platform::StartOptions&) {}

    // 0xRRGGBB of a back-buffer pixel.
    std::uint32_t Pixel(int x, int y) {
        // Copies the whole 480 x 640 buffer at each call; x must be 0 to 479 and y 0 to 639.
        std::vector<std::uint32_t> pixels(480 * 640);
        EXPECT_TRUE(platform::detail::ReadBackBuffer(pixels.data()));
        return pixels[static_cast<std::size_t>(y * 480 + x)] & 0xFFFFFF;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<PassDriver> driver;  // the platform, started headless as the programs start it
};

}  // namespace pelmark_test
