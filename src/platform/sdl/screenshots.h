#pragma once
// Screenshots: the back buffer saved as PNG files, of given passes (headless runs, tests) and on
// the player's F12.
#include <string>
#include <utility>
#include <vector>

#include "platform/raster/canvas.h"

namespace platform::detail {

// The pictures to take this run: pass index -> PNG path. A folder that is not there could only
// fail when its pass comes, so it is refused here: false, with the reason.
bool SetScreenshots(std::vector<std::pair<int, std::string>> list, std::string* error);
// Takes, from the finished frame, every picture asked for of this pass.
void TakeScreenshotsOf(int pass, const raster::Canvas& frame);
// Says on stderr which pictures were never taken (their pass never drawn) and forgets them; true
// when every picture asked for was written whole.
bool ScreenshotsAllWritten();
// F12: the frame on show into the user's data folder's screenshots/, named by the local time.
void SaveScreenshotToUserFolder(const raster::Canvas& frame);

}  // namespace platform::detail
