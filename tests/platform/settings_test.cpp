// The settings file: what a sound file says, defaults and a warning for a damaged one, and a
// write that replaces the whole file or nothing.
#include "platform/core/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::detail::LoadSettings;
using platform::detail::ParseSettings;
using platform::detail::SaveSettings;
using platform::detail::Settings;

TEST(Settings, ASoundFileIsReadAsWritten) {
    // A window never sized by the player stays unsized: the next start sizes it for the display.
    // The board and the player's name, which the player writes by hand, survive the game's rewrite.
    for (const Settings& s : {Settings{true, 960, 1280, 35}, Settings{false, 0, 0, 80},
                              Settings{false, 0, 0, 80, "https://board.example.org/pelmark", "Zoé K"}}) {
        const auto parse = ParseSettings(platform::detail::FormatSettings(s));
        EXPECT_TRUE(parse.warning.empty()) << parse.warning;
        EXPECT_EQ(parse.settings, s);
    }

    const auto handMade = ParseSettings("\n  # mine\r\nvolume=0\r\n  fullscreen =  no \nlanguage = fr\n");
    EXPECT_TRUE(handMade.warning.empty()) << handMade.warning;  // unknown names are a newer game's
    EXPECT_EQ(handMade.settings, (Settings{false, 0, 0, 0}));   // no size yet: the game chooses
}

TEST(Settings, ADamagedFileMeansTheDefaultsAndAWarning) {
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"fullscreen = yes\nvolume = 101\n", "line 2: volume is 0 to 100"},
        {"volume = -1\n", "line 1: volume"},
        {"volume = 50%\n", "line 1: volume"},
        {"fullscreen = true\n", "line 1: fullscreen is 'yes' or 'no'"},
        {"window = 480\n", "line 1: window is WIDTHxHEIGHT"},
        {"window = 10x640\n", "line 1: window"},
        {"window = 480x99999999999\n", "line 1: window"},
        {"fullscreen = yes\nvolu\xff\xfe", "line 2: expected 'name = value'"},
        {"\x89PNG\r\n\x1a\n", "line 1: expected"},
        {"board = board.example.org\n", "line 1: board is an address"},
        {"volume = 5\nname =\n", "line 2: name is the player's name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parse = ParseSettings(c.text);
        EXPECT_EQ(parse.warning.rfind(c.warning, 0), 0u) << parse.warning;
        EXPECT_EQ(parse.settings, Settings{});  // not half of the file: none of it
    }
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pelmark-settings-" + std::to_string(::getpid()) + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(SettingsFile, AMissingFileIsTheDefaultsWithoutAWarning) {
    const auto parse = LoadSettings((dir_ / "settings.ini").string());
    EXPECT_TRUE(parse.warning.empty());
    EXPECT_EQ(parse.settings, Settings{});
}

TEST_F(SettingsFile, SavingCreatesTheFolderAndReplacesTheWholeFile) {
    const std::string path = (dir_ / "pelmark" / "settings.ini").string();
    std::string error;
    ASSERT_TRUE(SaveSettings(path, Settings{true, 500, 700, 80}, &error)) << error;
    ASSERT_TRUE(SaveSettings(path, Settings{false, 600, 800, 10}, &error)) << error;
    EXPECT_EQ(LoadSettings(path).settings, (Settings{false, 600, 800, 10}));
    // Nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_ / "pelmark")) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAsItWas) {
    const std::string path = (dir_ / "settings.ini").string();
    std::string error;
    ASSERT_TRUE(SaveSettings(path, Settings{true, 500, 700, 80}, &error)) << error;
    // A name that cannot be replaced by a file, even by root: a folder with something in it.
    const std::string blocked = (dir_ / "blocked" / "settings.ini").string();
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(SaveSettings(blocked, Settings{}, &error));
    EXPECT_NE(error.find("settings.ini"), std::string::npos) << error;
    // A planted settings.ini.new (an older game's temporary name) is neither written nor in the way.
    std::filesystem::create_directory(path + ".new");
    EXPECT_TRUE(SaveSettings(path, Settings{false, 600, 800, 10}, &error)) << error;
    EXPECT_EQ(LoadSettings(path).settings, (Settings{false, 600, 800, 10}));
    ASSERT_TRUE(SaveSettings(path, Settings{true, 500, 700, 80}, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(path + ".new"));
    EXPECT_EQ(LoadSettings(path).settings, (Settings{true, 500, 700, 80}));
}

}  // namespace
