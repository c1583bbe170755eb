// pelmark: the game in a window. Its options (recording, replays, tracing, settings for one run)
// come from the same parser as the headless runner's.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "main/frame_loop.h"
#include "main/options.h"
#include "platform/harness/file_names.h"
#include "platform/harness/player_files.h"
#include "platform/harness/start_options.h"
#include "platform/system.h"
#include "scene/scene_mgr.h"
#ifdef PELMARK_WITH_BOARD
#include <unistd.h>

#include "main/board_http.h"
#include "main/board_session.h"
#endif

namespace {

int Refuse(const std::string& error, int code) {
    std::fprintf(stderr, "pelmark: %s\n", error.c_str());
    platform::ReportStartFailure(error);
    return code;
}

#ifdef PELMARK_WITH_BOARD
// The board this run plays for (--board, else the settings file's), where its files are kept, and
// the player's name; false with the reason when there is a board but no place for its files.
bool FindBoard(HeadlessRun& run, board::Place* place, std::string* error) {
    const platform::RememberedBoard remembered = platform::BoardInSettings();
    // A replay watched plays no new session: the settings' board waits for the next one.
    const bool watching = !run.replayFile.empty() && run.submitFile.empty();
    const std::string named = !run.board.empty() ? run.board : watching ? std::string() : remembered.board;
    if (named.empty()) return true;
    std::string why;
    const auto address = board::BoardAddress(named, &why);
    if (!address) {
        *error = named + ": " + why;
        return false;
    }
    const std::string folder = platform::PlayerFolder(&why);
    if (folder.empty()) {
        *error = "no folder for the player's files (" + why + "), so no key for the board";
        return false;
    }
    place->address = *address;
    place->name = !run.playerName.empty() ? run.playerName : remembered.name;
    place->folder = folder + "board/";
    std::error_code ec;
    const std::filesystem::path boardFolder = platform::FilePath(place->folder);
    std::filesystem::create_directories(boardFolder, ec);
    std::filesystem::permissions(boardFolder, std::filesystem::perms::owner_all, ec);
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    HeadlessRun run = DefaultGameRun();
    std::string error;
    switch (ParseCommandLine(Program::Game, argc, argv, run, &error)) {
        case CommandLine::Help:
            std::fputs(UsageText(Program::Game).c_str(), stdout);
            return 0;
        case CommandLine::Version:
            std::fputs(VersionText(Program::Game).c_str(), stdout);
            return 0;
        case CommandLine::Error:
            std::fprintf(stderr, "pelmark: %s\n%s", error.c_str(), UsageText(Program::Game).c_str());
            platform::ReportStartFailure(error);
            return 2;
        case CommandLine::Run:
            break;
    }
    platform::StartOptions& options = run.options;
    LoopHooks hooks;
#ifdef PELMARK_WITH_BOARD
    // The board's challenge is asked for first of all: the data and the window take long enough for
    // a board nearby to answer before the first pass, which waits for it no more than 3 s.
    board::Place place;
    if (!FindBoard(run, &place, &error)) return Refuse(error, 2);
    if (!run.submitFile.empty()) {
        if (place.address.empty()) return Refuse("--submit needs a board: --board URL, or board = URL", 2);
        board::StartHttp();
        return board::SubmitFile(place, run.submitFile);
    }
    std::unique_ptr<board::Session> session;
    std::string ownRecording;
    if (!place.address.empty()) {
        board::StartHttp();
        session = std::make_unique<board::Session>(place);
        options.sessionSeed = [&session] { return session->Seed(); };
        // The session is recorded to be sent after each game: into the player's folder unless --record
        // names a file of the player's own.
        if (options.recordFile.empty()) {
            ownRecording = place.folder + "session-" + std::to_string(getpid()) + ".replay";
            options.recordFile = ownRecording;
        }
        hooks.afterPass = [&session, inResult = false](long, CSceneMgr& scenes) mutable {
            const bool result = std::strcmp(scenes.CurrentSceneName(), "CResultScene") == 0;
            if (result && !inResult) {
                std::string replay;
                if (platform::ReplaySoFar(&replay)) {
                    session->GameEnded(std::move(replay));
                } else {
                    std::fputs(
                        "pelmark: the session's recording cannot be read back: this game cannot go on the "
                        "board\n",
                        stderr);
                }
            }
            inResult = result;
        };
    }
#else
    if (!run.board.empty() || !run.submitFile.empty())
        return Refuse("this build of the game cannot play for a score board (--board, --submit)", 2);
#endif
    if (!ReadInputFile(run, &error)) return Refuse(error, 2);
    // A session that may be compared with a headless run keeps the sound on the frame clock too, so
    // a sound is found playing or ended in the same frame in both.
    options.soundOnFrameClock =
        !options.recordFile.empty() || !run.replayFile.empty() || !options.traceFile.empty();
    const int code = RunPelmark(options, run.frames, hooks);
#ifdef PELMARK_WITH_BOARD
    session.reset();  // what was not sent waits in the outbox
    if (!ownRecording.empty()) {
        std::error_code ec;
        std::filesystem::remove(platform::FilePath(ownRecording), ec);
    }
#endif
    return code;
}
