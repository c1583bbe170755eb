#pragma once
// Where game data files are looked up. Pure functions, so the rules can be tested without a disk
// layout of their own.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/port.h"

namespace platform::detail {

// A game file name must stay inside the data directories: relative, no ".." component, not empty.
bool IsSafeGameFileName(std::string_view file);

// How a build lays its data out (DataLayout) and this build's layout (ThisSystemLayout) are the
// port's: core/port.h.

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
