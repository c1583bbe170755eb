#pragma once
// The null system has every file from the start. A test of a file still on its way, as the page
// brings some of the game's files after it has begun, says which files are not there yet and what
// happens while the game waits for them.
#include <functional>

namespace platform::null {

// `present` answers whether a file has come; `wait` runs each time the game waits for one. Empty
// functions (the default) give every file present at once.
void SetGameFiles(std::function<bool(const char*)> present, std::function<void()> wait);

}  // namespace platform::null
