// The sound room's texts in the machine's own fonts: every character has a glyph in the font its
// face name maps to, and the credits line up in the fixed-pitch list font. Real fonts only, so these
// run on the SDL platform (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/font_probe.h"
#include "sound_room_fixture.h"

namespace {

using rooms::Session;
using sound_room::NoSoundData;
using sound_room::RoomRun;

TEST(SoundRoomText, DrawsElevenLinesWithEveryGlyphInTheMappedFontsAndCreditsInOneColumn) {
    RoomRun run("room_text", NoSoundData());
    run.Release();
    const int frame = run.session.frame;
    // The fonts are probed while the room holds them; the trace is read after shutdown.
    const int titleFont = run.room->TitleFont();
    const int listFont = run.room->ListFont();
    ASSERT_NE(titleFont, platform::kInvalidHandle);
    ASSERT_NE(listFont, platform::kInvalidHandle);
    std::vector<int> creditColumns;
    for (int i = 0; i < CConfigScene::kTrackCount; ++i) {
        const std::string line = TrackTitles[i];
        platform::detail::TextFace face;
        ASSERT_TRUE(platform::detail::ProbeText(listFont, line.substr(0, line.find("作")).c_str(), &face));
        creditColumns.push_back(face.width);
    }
    EXPECT_EQ(creditColumns, std::vector<int>(CConfigScene::kTrackCount, creditColumns[0]));

    platform::detail::TextFace face;
    for (const char* arrow : {"→", "♪"}) {
        ASSERT_TRUE(platform::detail::ProbeText(listFont, arrow, &face));
        EXPECT_EQ(face.missingGlyphs, 0) << arrow;
        EXPECT_NE(face.path.find("ipam.ttf"), std::string::npos) << face.path;
    }
    run.room.reset();
    const auto lines = run.session.Finish();

    const auto texts = rooms::EventsOf(lines, frame, "draw_text");
    ASSERT_EQ(texts.size(), 11u);
    const std::pair<int, int> heads[] = {{0, 10}, {0, 60}, {0, 90}, {0, 120}, {0, 150}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i].Int("x"), heads[i].first);
        EXPECT_EQ(texts[i].Int("y"), heads[i].second);
    }
    EXPECT_EQ(texts[0]["text"], "隠し部屋(サウンドルーム)");
    for (int i = 0; i < CConfigScene::kTrackCount; ++i) {
        EXPECT_EQ(texts[5 + i]["text"], TrackTitles[i]);
        EXPECT_EQ(texts[5 + i].Int("x"), 60);
        EXPECT_EQ(texts[5 + i].Int("y"), 300 + 50 * i);
    }
    EXPECT_EQ(texts[10]["text"], "→");
    EXPECT_EQ(texts[10].Int("x"), 35);
    EXPECT_EQ(texts[10].Int("y"), 300);
}

TEST(SoundRoomText, EveryDrawnCharacterHasAGlyphInTheMappedFont) {
    // The same texts as the room draws, through fonts made the way the room makes them.
    Session session("room_glyphs", Session::Options{NoSoundData(), {}});
    ASSERT_TRUE(session.Started());
    const int titleFont = platform::CreateFont("メイリオ", 26, 3, platform::kFontAntialiasEdge);
    const int listFont = platform::CreateFont(ListFontFace, 20, 3, platform::kFontDefault);
    const char* headings[] = {"隠し部屋(サウンドルーム)", "Escでタイトルにもどる", "↑↓で楽曲を選択し",
                              "選択中の楽曲をEnterで再生,", "再度Enterで再生停止"};
    platform::detail::TextFace face;
    for (const char* text : headings) {
        ASSERT_TRUE(platform::detail::ProbeText(titleFont, text, &face));
        EXPECT_EQ(face.missingGlyphs, 0) << text;
        EXPECT_NE(face.path.find("ipagp.ttf"), std::string::npos) << text << " " << face.path;
    }
    std::vector<const char*> listTexts(std::begin(TrackTitles), std::end(TrackTitles));
    listTexts.push_back("→");
    listTexts.push_back("♪");
    for (const char* text : listTexts) {
        ASSERT_TRUE(platform::detail::ProbeText(listFont, text, &face));
        EXPECT_EQ(face.missingGlyphs, 0) << text;
        EXPECT_NE(face.path.find("ipam.ttf"), std::string::npos) << text << " " << face.path;
        EXPECT_EQ(face.height, 20) << text;
    }
    platform::ReleaseHandle(titleFont);
    platform::ReleaseHandle(listFont);
}

}  // namespace
