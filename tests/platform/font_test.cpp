// Fonts: face names to installed files, glyph fallback, sizes, the text-picture cache and the
// -1 rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core_parts.h"
#include "platform/core/font_files.h"
#include "platform/core/font_probe.h"
#include "platform/platform.h"
#include "platform/core/shipped_fonts.h"
#include "scene/result_scene_harness.h"
#include "platform/harness/start_options.h"

namespace {

using platform::detail::ProbeText;
using platform::detail::TextFace;

std::string Basename(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

struct FaceCase {
    const char* face;
    bool bold;
    const char* file;  // the first file tried
    bool boldFile;
};

TEST(FontFaces, GameFaceNamesMapToDebianFonts) {
    const FaceCase cases[] = {
        {nullptr, false, "ipag.ttf", false},
        {"", false, "ipag.ttf", false},
        {"", true, "ipag.ttf", false},  // no bold IPA Gothic: emboldened when drawn
        {"メイリオ", false, "ipagp.ttf", false},
        {"\u041C\uFF33 \u660E\u671D", false, "ipam.ttf", false},  // the room's list face, Cyrillic M
        {"\uFF2D\uFF33 \u660E\u671D", false, "ipam.ttf", false},  // the same name with a Latin M
        {"No Such Face Anywhere", false, "ipag.ttf", false},
        {"DejaVu Sans", false, "DejaVuSans.ttf", false},
        {"DejaVu Sans", true, "DejaVuSans-Bold.ttf", true},
    };
    for (const FaceCase& c : cases) {
        const auto files = platform::detail::ResolveFace(c.face, c.bold);
        ASSERT_FALSE(files.empty()) << (c.face ? c.face : "(null)");
        EXPECT_EQ(Basename(files[0].path), c.file) << (c.face ? c.face : "(null)");
        EXPECT_EQ(files[0].bold, c.boldFile) << (c.face ? c.face : "(null)");
        for (std::size_t i = 1; i < files.size(); ++i) EXPECT_NE(files[i].path, files[0].path);
    }
}

// The browser and Windows builds ship font files instead of asking fontconfig: for every face the
// game names, the first family of its chain that they ship must be the file fontconfig picks here,
// so that text looks the same (and the sound room's credits stand in one column) everywhere.
TEST(FontFaces, ShippedFontsGiveTheFilesFontconfigPicks) {
    using platform::detail::ShippedFontFile;
    const char* faces[] = {nullptr,     "メイリオ",  "\u041C\uFF33 \u660E\u671D",
                           "ＭＳ 明朝", "MS Gothic", "Unknown"};
    for (const char* face : faces) {
        const char* shipped = nullptr;
        for (const std::string& family : platform::detail::FaceFamilies(face)) {
            if ((shipped = ShippedFontFile(family)) != nullptr) break;
        }
        ASSERT_NE(shipped, nullptr) << (face ? face : "(null)");
        const auto files = platform::detail::ResolveFace(face, false);
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(Basename(shipped), Basename(files[0].path)) << (face ? face : "(null)");
    }
    EXPECT_STREQ(ShippedFontFile("ipamincho"), "fonts/ipam.ttf");  // names match whatever their case
    EXPECT_EQ(ShippedFontFile("IPAMinch"), nullptr);
    EXPECT_EQ(ShippedFontFile("DejaVu Sans"), nullptr);
}

class Fonts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        driver = std::make_unique<PassDriver>(platform::StartOptions{});
        ASSERT_TRUE(driver->Started()) << platform::StartError();
    }
    static void TearDownTestSuite() { driver.reset(); }
    static inline std::unique_ptr<PassDriver> driver;  // the platform, started headless
};

TEST_F(Fonts, MissingGlyphsFallBackAlongTheChainNeverToEmptyBoxes) {
    const int latin = platform::CreateFont("DejaVu Sans", 20, 6, platform::kFontPlain);
    ASSERT_NE(latin, platform::kInvalidHandle);
    TextFace face;
    ASSERT_TRUE(ProbeText(latin, "100", &face));
    EXPECT_EQ(Basename(face.path), "DejaVuSans.ttf");
    for (const char* text : {"作:ぱるたむ", "隠し部屋(サウンドルーム)", "→♪タ"}) {
        ASSERT_TRUE(ProbeText(latin, text, &face));
        EXPECT_EQ(face.missingGlyphs, 0) << text;
        EXPECT_NE(Basename(face.path), "DejaVuSans.ttf") << text;
    }
    platform::ReleaseHandle(latin);
}

TEST_F(Fonts, SizeIsTheHeightOfALineInPixels) {
    struct SizeCase {
        const char* face;
        int size;
    } cases[] = {{nullptr, 25},
                 {nullptr, 15},
                 {"メイリオ", 26},
                 {"\u041C\uFF33 \u660E\u671D", 20},
                 {"DejaVu Sans", 25}};
    for (const SizeCase& c : cases) {
        const int font = platform::CreateFont(c.face, c.size, 6, platform::kFontAntialias);
        TextFace face;
        ASSERT_TRUE(ProbeText(font, "0", &face));
        EXPECT_NEAR(face.height, c.size, 1) << (c.face ? c.face : "default") << " " << c.size;
        platform::ReleaseHandle(font);
    }
}

TEST_F(Fonts, DropFontsHaveEveryDigit) {
    const int number = platform::CreateFont(nullptr, 25, 5, platform::kFontAntialias);
    const int combo = platform::CreateFont(nullptr, 15, 7, platform::kFontAntialiasEdge);
    TextFace face;
    for (int font : {number, combo}) {
        ASSERT_TRUE(ProbeText(font, "0123456789+-", &face));
        EXPECT_EQ(face.missingGlyphs, 0);
        EXPECT_EQ(Basename(face.path), "ipag.ttf");
    }
    platform::ReleaseHandle(number);
    platform::ReleaseHandle(combo);
}

TEST_F(Fonts, TextDrawnEveryFrameIsRenderedOnceAndTheCacheStaysBounded) {
    const int font = platform::CreateFont(nullptr, 25, 5, platform::kFontAntialias);
    const int other = platform::CreateFont(nullptr, 15, 7, platform::kFontAntialiasEdge);
    const platform::Colour white = platform::MakeColour(255, 255, 255);
    const platform::Colour yellow = platform::MakeColour(255, 255, 0);

    const std::size_t before = platform::detail::TextRenderCount();
    for (int frame = 0; frame < 100; ++frame) platform::DrawFormattedText(10, 10, white, font, "%d", 42);
    EXPECT_EQ(platform::detail::TextRenderCount() - before, 1u);
    platform::DrawFormattedText(10, 10, yellow, font, "%d", 42);  // another colour is another picture
    platform::DrawFormattedText(10, 10, white, other, "%d", 42);  // and so is another font
    EXPECT_EQ(platform::detail::TextRenderCount() - before, 3u);

    // A font made again the same way (a scene's next visit) draws the pictures of the released one;
    // thickness counts only as bold or not.
    platform::ReleaseHandle(font);
    const int again = platform::CreateFont(nullptr, 25, 3, platform::kFontAntialias);
    const std::size_t rendered = platform::detail::TextRenderCount();
    platform::DrawFormattedText(10, 10, white, again, "%d", 42);
    EXPECT_EQ(platform::detail::TextRenderCount(), rendered);
    const int plain = platform::CreateFont(nullptr, 25, 3, platform::kFontPlain);  // another font
    platform::DrawFormattedText(10, 10, white, plain, "%d", 42);
    EXPECT_EQ(platform::detail::TextRenderCount(), rendered + 1);
    for (int n = 0; n < 3 * static_cast<int>(platform::detail::kTextCacheEntries); ++n) {
        platform::DrawFormattedText(0, 0, white, again, "%d+", n);
    }
    EXPECT_LE(platform::detail::CachedTextCount(), platform::detail::kTextCacheEntries);

    for (int handle : {again, plain, other}) platform::ReleaseHandle(handle);
}

// The canvas's pixels after clearing it and drawing `text` at (4, 4).
std::vector<std::uint32_t> Drawn(const platform::FontSpec& spec, const char* text) {
    platform::raster::Canvas& canvas = *platform::detail::GetCanvas();
    canvas.Clear(0);
    const int font = platform::CreateFont(spec);
    platform::DrawFormattedText(4, 4, platform::MakeColour(255, 255, 255), font, "%s", text);
    platform::ReleaseHandle(font);
    return std::vector<std::uint32_t>(canvas.Pixels(), canvas.Pixels() + canvas.Width() * canvas.Height());
}

// Texts made ahead are the very pictures a draw would render, rendered once: by the background, or
// by the draw that came first (which then waits for it or does it itself, whichever is due).
TEST_F(Fonts, TextsMadeAheadDrawAsRenderedAtTheDrawAndRenderOnce) {
    const struct {
        platform::FontSpec spec;
        const char* text;
    } cases[] = {
        {{"メイリオ", 26, 3, platform::kFontAntialiasEdge}, "隠し部屋(サウンドルーム)"},
        {{"\u041C\uFF33 \u660E\u671D", 20, 3, platform::kFontDefault},
         "3 : タイトル曲3(現行)      作:ぱるたむ"},
        {{nullptr, 15, 7, platform::kFontAntialiasEdge}, "12+"},
        {{"DejaVu Sans", 20, 6, platform::kFontEdge}, "作:Sound Room"},  // a fallback face for the kana
    };
    const platform::Colour white = platform::MakeColour(255, 255, 255);
    for (const auto& c : cases) {
        platform::ReleaseAllFonts();  // nothing cached
        const std::vector<std::uint32_t> atDraw = Drawn(c.spec, c.text);
        platform::ReleaseAllFonts();
        const std::size_t before = platform::detail::TextRenderCount();
        platform::MakeTextAhead(c.spec, white, c.text);
        platform::MakeTextAhead(c.spec, white, c.text);  // asked twice, made once
        EXPECT_EQ(Drawn(c.spec, c.text), atDraw) << c.text;
        EXPECT_EQ(platform::detail::TextRenderCount() - before, 1u) << c.text;
    }
    // Nothing to make: no text, no size.
    const std::size_t before = platform::detail::TextRenderCount();
    platform::MakeTextAhead({nullptr, 20, 6, platform::kFontPlain}, white, "");
    platform::MakeTextAhead({nullptr, 0, 6, platform::kFontPlain}, white, "x");
    platform::MakeTextAhead({nullptr, 20, 6, platform::kFontPlain}, white, nullptr);
    EXPECT_EQ(platform::detail::TextRenderCount(), before);
}

TEST_F(Fonts, InvalidAndReleasedFontsDrawNothing) {
    EXPECT_EQ(platform::CreateFont(nullptr, 0, 6, platform::kFontPlain), platform::kInvalidHandle);
    const int font = platform::CreateFont(nullptr, 20, 6, platform::kFontPlain);
    ASSERT_GT(font, 0);
    EXPECT_EQ(platform::ReleaseHandle(font), 0);
    EXPECT_EQ(platform::ReleaseHandle(font), -1);
    const std::size_t before = platform::detail::TextRenderCount();
    for (int handle : {-1, 0, font})
        platform::DrawFormattedText(0, 0, platform::MakeColour(255, 255, 255), handle, "x");
    EXPECT_EQ(platform::detail::TextRenderCount(), before);
    TextFace face;
    EXPECT_FALSE(ProbeText(font, "x", &face));
}

TEST(FontTrace, DrawTextEventsCarryTheFormattedTextAndPosition) {
    rooms::Session session("font_trace", rooms::SessionOptions{"/nonexistent/pelmark", {}});
    ASSERT_TRUE(session.Started());
    const int font = platform::CreateFont(nullptr, 15, 7, platform::kFontAntialiasEdge);
    const std::string longText(700, 'x');  // past the formatter's first buffer
    session.BeginPass(rooms::Input{});
    const int frame = session.frame;
    const platform::Colour white = platform::MakeColour(255, 255, 255);
    platform::DrawFormattedText(12, 34, white, font, "%d+", 7);
    platform::DrawFormattedText(1, 2, white, font, "%s!", longText.c_str());
    platform::DrawFormattedText(5, 6, white, platform::kInvalidHandle, "not traced");
    platform::trace::EndPass("none");
    const auto trace = session.Finish();
    const auto texts = rooms::EventsOf(trace, frame, "draw_text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]["text"], "7+");
    EXPECT_EQ(texts[0].Int("x"), 12);
    EXPECT_EQ(texts[0].Int("y"), 34);
    EXPECT_EQ(texts[1]["text"], longText + "!");
}

}  // namespace
