#pragma once
// What a port provides: everything a system does its own way without SDL, declared in one place.
// A port is a folder platform/ports/<port>/ (linux, windows, web) and one file list,
// platform/ports/<port>.cmake, which names a file for every function below, from its own folder or
// from the groups in platform/ports/shared/ (posix, desktop, threads, fontconfig, shipped_fonts,
// glibc, and generic for the plain answers of a system with nothing of its own for a job).
// A new port copies a list, swaps the files that differ and builds; the linker names what is missing.
//
// Besides this header a port provides:
//   - the two workers of the libraries below the core, which cannot include it: a thread's lowered
//     priority (LowerThisThreadsPriority, platform/jobs/background_priority.h) with the jobs' worker
//     (platform/jobs/background_jobs.h), and a movie's frame worker (StartFrameWorker,
//     platform/movie/frame_worker.h); both are included here, so this header names the whole set;
//   - the back end's per-system part, in the back end's own terms (SDL's types): the section "per
//     system" of platform/sdl/sdl_parts.h, and WaitWhileInactive and FirstWindowScale of
//     platform/core/backend.h; those files sit in an sdl/ folder of the port's and are listed
//     apart, so that only the back end sees SDL.
// Only the core and the ports include this header.
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/background_decoder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/silent_sink.h"
#include "platform/jobs/background_priority.h"
#include "platform/movie/frame_worker.h"

namespace platform::detail {

// ---- the start and the loop ----
// At the start: tunes the C library's allocator for music decoded into memory (megabytes a block).
void TuneAllocatorForLargeBlocks();
// A failed start of the real game, told to a player who may not see stderr (already written there).
void ShowStartFailure(const std::string& message);
// No pictures at all, or no font at all, were found (already written to stderr): told to the player
// at the start of the real game, in one go, which then runs on without them. Either may be "".
void ShowMissingData(const std::string& pictures, const std::string& fonts);
// Waits for the system's own next 1/60 s tick and returns true where the system paces the frames
// (the browser's animation frames); false at once elsewhere, and the loop's own timer waits.
bool WaitForSystemFrameTick();

// ---- the game's files and the player's ----
// How a build lays its data out: installed Unix-style (<prefix>/bin and <prefix>/share/pelmark), or
// unpacked from the Windows zip with pic/, sound/ and fonts/ beside the executable.
enum class DataLayout { kUnix, kBesideExecutable };
// This build's layout (posix/: Linux, and the page, whose files sit at the top of its own file
// system; windows/: beside the executable). core/data_path.h searches by it.
DataLayout ThisSystemLayout();
// Whether every file of the game is there to be read. The browser's page starts the game with the
// title's files and brings the rest after it; everywhere else they all are there from the start.
bool AllGameFilesPresent();
// Whether the game file `file` ("pic/back.png") is as it will stay: there, or missing for good
// because no more files are coming. False only while the page may still bring it.
bool GameFilePresent(const char* file);
// While a file the game opens is still on its way: shows the player how far it has come and gives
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
// Lets only this user read `file`, just created and still empty (the board's key); false when that
// failed. POSIX: mode 0600. Windows: true, the user's own data folder is private to the user already.
// The page: true, its files are the page's own.
bool KeepToOwner(std::FILE* file);

// ---- fonts ----
struct FontFile {
    std::string path;
    std::string family;
    bool bold = false;  // the file itself is a bold face (no synthetic emboldening needed)
};
// The installed file of `family` (the family's bold face where `bold` is asked and it has one);
// false when the family is not installed. Any thread, several at once. (fontconfig/: the installed
// fonts; shipped_fonts/: the files shipped with the game, core/shipped_fonts.h.)
bool FindFontFamily(const std::string& family, bool bold, FontFile* out);

// ---- sound: the page has no threads, and the browser plays nothing until the first click or key ----
// How streamed sounds are decoded when the sound card asks for its buffers itself: ahead on the
// mixer's thread, or, without threads, in the device's callback a buffer at a time.
audio::Mixer::Streaming CardStreaming();
// The decoding of loaded sounds on a thread; nullptr without threads (each decodes as it loads).
std::unique_ptr<audio::BackgroundDecoder> StartBackgroundDecoder();
// What keeps the sounds' time, in real time, when no sound card opened; nullptr where the frames do
// (FramesKeepSoundTime).
std::unique_ptr<audio::SilentSink> StartSilentSink(audio::Mixer& mixer);
// Whether the frames, 1/60 s each, keep the sounds' time in the real game while the card plays
// nothing: in the browser until the page's first click or key, or without a device.
bool FramesKeepSoundTime(bool deviceOpen);

// ---- what each system's C and C++ libraries spell their own way ----
// A double as the trace writes it: `value` (finite) written into buf as text that reads back as
// exactly `value`, the shortest such text where the C++ library can say it (the browser build's has
// no to_chars for doubles). Empty when it does not fit.
std::string_view DoubleText(double value, char* buf, std::size_t size);
// The calendar time of the player's time zone, for names the player reads (F12's screenshots).
std::tm LocalTime(std::time_t when);

}  // namespace platform::detail
