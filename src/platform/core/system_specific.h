#pragma once
// What the start, the loop and the settings do differently per system. Each function has one file
// per system in platform/system/<system>/ (platform/system/generic/ for systems with nothing of
// their own), chosen in src/CMakeLists.txt.
#include <cstdio>
#include <string>

namespace platform::detail {

// At the start: tunes the C library's allocator for music decoded into memory (megabytes a block).
void TuneAllocatorForLargeBlocks();
// A failed start of the real game, told to a player who may not see stderr (already written there).
void ShowStartFailure(const std::string& message);
// No pictures at all were found (already written to stderr): told to the player at the start of the
// real game, which then runs on without them.
void ShowMissingData(const std::string& message);
// Waits for the system's own next 1/60 s tick and returns true where the system paces the frames
// (the browser's animation frames); false at once elsewhere, and the loop's own timer waits.
bool WaitForSystemFrameTick();
// Whether every file of the game is there to be read. The browser's page starts the game with the
// title's files and brings the rest after it; everywhere else they all are there from the start.
bool AllGameFilesPresent();
// While some are missing and a new scene is due: shows the player how far they have come and gives
// the system a moment (the page: a progress bar over the game, and the browser its turn).
void WaitForGameFiles();
// How many of this user's game windows are open already, counting this one's place among them from
// now until the program ends: a second window opens beside the first, not exactly over it. 0 where the
// system places windows itself or runs one game at a time.
int TakeWindowSlot();
// Where the remembered settings live; "" when the player has no such place.
std::string SettingsPath();
// Makes the written contents of `file` reach the disk before a rename points the name at them;
// false when that failed.
bool SyncToDisk(std::FILE* file);

}  // namespace platform::detail
