#pragma once
// Every file the game reads whole goes through here: only a regular file (never a FIFO, a device or a
// folder, which could block or never end), opened without waiting, and no larger than the cap that
// fits what it is. A refusal says why, naming the file and the cap.
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The caps, one per kind of file read whole (README: "Remembered settings", "Swapping pictures and
// sounds").
inline constexpr std::size_t kSettingsFileCap = 4 * 1024;
// A replay or an input script. The recorder ends a recording before it grows past this, so every
// replay the game writes is one it reads: at the busiest input a player gives (the pointer moving and
// a button changing every pass, about 43 bytes a pass) that is a session of 14 hours.
inline constexpr std::size_t kScriptFileCap = 128u * 1024 * 1024;

enum class ReadResult { Read, Missing, Refused };

// Reads the whole of `path` into `text`, a leading UTF-8 byte-order mark left out. Missing: there is
// no such file. Refused: `why` says what is wrong, for a message "cannot read PATH: why" ("a folder,
// not a file", "larger than 4 KiB, the most such a file may hold").
// `pipeAllowed`: a pipe the caller named on purpose (an input script made by another program) is read
// too, to its end or its cap.
ReadResult ReadBoundedFile(const std::string& path, std::size_t cap, std::string* text, std::string* why,
                           bool pipeAllowed = false);

// Reads standard input to its end, refusing it once it passes `cap` (nothing more is read then).
ReadResult ReadBoundedStandardInput(std::size_t cap, std::string* text, std::string* why);

// "4 KiB", "64 MiB": a cap as a person reads it.
std::string SizeText(std::size_t bytes);

// Files written whole: first under a temporary name of their own beside the real one, then renamed.
// A new file named `base` + a random suffix, created exclusively (never an existing file, never
// through a link); its name in `name`. Null, with the reason in `why`, when none could be made.
std::FILE* CreateTemporaryBeside(const std::string& base, std::string* name, std::string* why);
// Gives the file `from` the name `to` only if no file has that name yet (two instances taking the
// same name at once: one of them gets false and EEXIST in errno, and `from` is still there).
bool RenameToNewName(const std::string& from, const std::string& to);
// The file a name stands for: a symbolic link followed to its end (a link to a link too), else the
// name itself. Writing there keeps the player's link a link.
std::string FollowLinks(const std::string& path);

// Whether the two names are one and the same file (the same device and inode, through any links).
// False when either is not there.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform
