#pragma once
// Where game data files are looked up. Pure functions, so the rules can be tested without a disk
// layout of their own.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// A game file name must stay inside the data directories: relative, no ".." component, not empty.
bool IsSafeGameFileName(std::string_view file);

// How a build lays its data out: installed Unix-style (<prefix>/bin and <prefix>/share/pelmark), or
// unpacked from the Windows zip with pic/, sound/ and fonts/ beside the executable.
enum class DataLayout { kUnix, kBesideExecutable };
// This build's layout: platform/system/windows/data_layout.cpp, platform/system/posix/data_layout.cpp
// (Linux, and the page, whose files sit at the top of its own file system).
DataLayout ThisSystemLayout();

// The directories searched, in order ("" = the working directory). With a data directory given,
// only that one. Otherwise, for kUnix: the working directory, then <exe>/../share/pelmark,
// <exe>/data and the directories fixed at build time; for kBesideExecutable: the executable's own
// folder first (a shortcut may start the game anywhere), then the working directory.
std::vector<std::string> DataSearchDirs(const std::string& exeDir, const std::string& dataDir,
                                        DataLayout layout = ThisSystemLayout());

// First dir + file for which `exists` holds; "" when none does or the name is not safe.
std::string ResolveDataPathIn(std::string_view file, const std::vector<std::string>& dirs,
                              const std::function<bool(const std::string&)>& exists);

}  // namespace platform::detail
