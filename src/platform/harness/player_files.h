#pragma once
// What the programs (never the scenes) need for the world score board: the player's own folder, what
// the settings file says of the board, and the session recorded so far as a replay.
#include <string>

namespace platform {

// The folder for the player's own files of the game, made if need be, with a trailing separator;
// "" with the reason in `error` when there is none. Before Start too.
std::string PlayerFolder(std::string* error);

// The board and the player's name the settings file names ("board = URL", "name = NAME"); empty
// when it names none or cannot be read. Before Start too.
struct RememberedBoard {
    std::string board;
    std::string name;
};
RememberedBoard BoardInSettings();

// The session recorded so far (--record) as a whole replay ending at this pass, while the
// recording goes on: up to its end line, byte for byte the beginning of the whole recording. False
// when nothing is being recorded or the recording could not be read back.
bool ReplaySoFar(std::string* text);

// Writes `text` whole as `path`, a file only this user may read (the board's keys, challenges and
// submissions): under a temporary name of its own beside it, on disk, then renamed over it, making
// its folder if need be. False with the reason in `why`; an old file is then left as it was.
bool WritePrivateFile(const std::string& path, const std::string& text, std::string* why);

}  // namespace platform
