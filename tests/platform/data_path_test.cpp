// Where data files are found.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/data_path.h"

namespace {

using platform::detail::DataSearchDirs;
using platform::detail::IsSafeGameFileName;
using platform::detail::ResolveDataPathIn;

// A name is refused when it is empty, starts with a slash or backslash, or has ".." as a whole
// path part. Dots inside a part are fine, as in "a..b.png".
TEST(DataPath, GameFileNamesMustStayRelativeAndInside) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Backslashes count as separators on every platform, so "pic\\..\\x" is refused just like its
    // forward-slash form.
    const Case cases[] = {
        {"pic/back.png", true},      {"sound/x.ogg", true},      {"pic/a..b.png", true},
        {"", false},                 {"/etc/passwd", false},     {"../pic/back.png", false},
        {"pic/../../x", false},      {"pic/..", false},          {"pic\\..\\x", false},
        {"\\abs", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeGameFileName(c.name), c.safe) << c.name;
}

TEST(DataPath, WorkingDirectoryFirstThenDataDirectories) {
    const auto dirs = DataSearchDirs("/opt/game/bin/", "");
    // Further directories may follow the first three, so only a minimum is required. The assertion
    // stops the test before the indexing below could run past the end.
    ASSERT_GE(dirs.size(), 3u);
    // An empty entry leaves the name as it is, which makes it relative to the working directory.
    EXPECT_EQ(dirs[0], "");
    EXPECT_EQ(dirs[1], "/opt/game/bin/../share/pelmark/");
    EXPECT_EQ(dirs[2], "/opt/game/bin/data/");

    const std::set<std::string> present = {"/opt/game/bin/data/pic/a.png", "pic/b.png",
                                           "/opt/game/bin/../share/pelmark/pic/b.png"};
    // The lookup asks this function instead of the disk, so the result depends only on the set
    // above and the order of dirs.
    const auto exists = [&](const std::string& p) { return present.count(p) > 0; };
    EXPECT_EQ(ResolveDataPathIn("pic/a.png", dirs, exists), "/opt/game/bin/data/pic/a.png");
    // This file is present in two places, and the earlier entry wins.
    EXPECT_EQ(ResolveDataPathIn("pic/b.png", dirs, exists), "pic/b.png");
    EXPECT_EQ(ResolveDataPathIn("pic/c.png", dirs, exists), "");
}

TEST(DataPath, TheWindowsZipKeepsItsDataBesideTheExecutable) {
    using platform::detail::DataLayout;
    // SDL gives Windows folders with a backslash at the end; none is added after it.
    const auto dirs = DataSearchDirs("C:\\Games\\Pelmark\\", "", DataLayout::kBesideExecutable);
    // In this layout the executable's folder comes before the working directory, the reverse of
    // the order in the test above.
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], "C:\\Games\\Pelmark\\");
    EXPECT_EQ(dirs[1], "");
    const std::set<std::string> present = {"C:\\Games\\Pelmark\\pic/a.png", "pic/a.png"};
    const auto exists = [&](const std::string& p) { return present.count(p) > 0; };
    EXPECT_EQ(ResolveDataPathIn("pic/a.png", dirs, exists), "C:\\Games\\Pelmark\\pic/a.png");
    // With no executable folder known, the working directory is listed once, not twice.
    EXPECT_EQ(DataSearchDirs("", "", DataLayout::kBesideExecutable), std::vector<std::string>{""});
    // A given directory replaces the whole list in this layout too, and gets a forward slash even
    // after a Windows path.
    EXPECT_EQ(DataSearchDirs("C:\\x\\", "D:\\data", DataLayout::kBesideExecutable),
              std::vector<std::string>{"D:\\data/"});
}

TEST(DataPath, AGivenDataDirectoryIsTheOnlyOne) {
    const auto dirs = DataSearchDirs("/opt/game/bin/", "/tmp/d");
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0], "/tmp/d/");
    // Every path is said to exist, so the empty result for "../a.png" below can come only from the
    // check of the name, not from a missing file.
    const auto everywhere = [](const std::string&) { return true; };
    EXPECT_EQ(ResolveDataPathIn("pic/a.png", dirs, everywhere), "/tmp/d/pic/a.png");
    EXPECT_EQ(ResolveDataPathIn("../a.png", dirs, everywhere), "");
}

}  // namespace
