/*
 * Replays a recorded session through the real scene manager and reports how each of its games
 * went. RunVerification checks the request, loads the input and hands it to VerifySession, which
 * runs the loop pass by pass. After each pass a GameWatcher compares the current scene with the
 * one it was following and fills the shared Verification. VerificationText turns that into lines,
 * printed once the whole session has succeeded, so a failed run leaves none of them on standard
 * output.
 */
#include "main/verify.h"

#include <cstdio>
#include <string_view>

#include "platform/harness/replay.h"
#include "platform/system.h"
#include "scene/game_scene.h"
#include "scene/scene_mgr.h"

namespace {

// Watches the scene manager after each pass: which play scene is current, and what its object
// manager has counted.
class GameWatcher {
  public:
    explicit GameWatcher(Verification* result) : result_(result) {}

    void AfterPass(const CSceneMgr& sceneMgr) {
        const CBaseScene* current = sceneMgr.CurrentScene();
        const auto* game = dynamic_cast<const CGameScene*>(current);
        // An address alone cannot tell two games apart, since a new play scene may be allocated
        // where the old one stood. A watched scene has already had its first update, so a
        // frameCount of 1 here means another game.
        if (watching_ != nullptr && (game != watching_ || game->frameCount == 1)) {
            // The game went: to the result screen when its clock ran out, else (Escape) to the title.
            const bool toResult = current != nullptr && std::string_view(current->Name()) == "CResultScene";
            // Set before the emplace_back below, after which Last() would name the new game.
            Last().ended = toResult ? VerifiedGame::End::Result : VerifiedGame::End::Title;
            watching_ = nullptr;
        }
        if (game == nullptr) return;
        if (watching_ == nullptr) {
            // A play scene's first update: a new game.
            result_->games.emplace_back();
            watching_ = game;
            // The new scene's manager counts from 0 too. The loop below adds one entry for each
            // clear not yet noted: a count going from 1 to 3 at update 2710 appends 2710 twice.
            counted_ = 0;
        }
        // frameCount is the number of updates the scene has had, this one included.
        for (; counted_ < game->objectMgr.clearedCount; ++counted_) Last().clears.push_back(game->frameCount);
    }

  private:
    // Needs a game in the list; a non-null watching_ guarantees one.
    VerifiedGame& Last() { return result_->games.back(); }

    Verification* result_;
    // Compared by address and not dereferenced, as the scene may already be destroyed.
    const CGameScene* watching_ = nullptr;
    int counted_ = 0;
};

}  // namespace

int VerifySession(const platform::StartOptions& options, long maxPasses, Verification* result,
                  std::string* error, const LoopHooks& hooks) {
    *result = Verification{};
    if (!StartPlatform(options)) {
        *error = "cannot start: " + platform::StartError();
        // Comes after StartError() has been copied into the message.
        platform::Shutdown();
        return 1;
    }
    {
        // The inner block destroys the scenes before Shutdown, because the object manager's
        // destructor still releases platform handles.
        CSceneMgr sceneMgr(&CSceneMgr::CreateScene, hooks.firstScene);
        GameWatcher watcher(result);
        for (long pass = 0; pass < maxPasses; ++pass) {
            // A pass refused here has run no update, so it is not counted.
            if (!BeginPass() || !SampleInput()) break;
            if (hooks.beforeUpdate) hooks.beforeUpdate(pass, sceneMgr);
            EndPass(sceneMgr);
            // Must follow EndPass, whose update changes the counts read here.
            watcher.AfterPass(sceneMgr);
            result->passes = pass + 1;
        }
    }
    // The outcome is kept until the pass count is checked, so a session cut short is the reason
    // given even if an output failed too.
    const bool written = platform::Shutdown() == 0;
    if (result->passes < maxPasses) {
        *error = "the session ended after " + std::to_string(result->passes) + " of its " +
                 std::to_string(maxPasses) + " passes";
        return 1;
    }
    if (!written) {
        *error = "an output asked for was not written whole";
        return 1;
    }
    return 0;
}

std::string VerificationText(const Verification& verification) {
    std::string text;
    int number = 0;
    for (const VerifiedGame& game : verification.games) {
        text += "game " + std::to_string(++number) + " cleared " + std::to_string(game.Cleared()) +
                " passes " + std::to_string(game.Passes()) + " clears ";
        if (game.clears.empty()) text += "-";
        for (std::size_t i = 0; i < game.clears.size(); ++i) {
            if (i > 0) text += ",";
            text += std::to_string(game.clears[i]);
        }
        text += " ended ";
        switch (game.ended) {
            case VerifiedGame::End::Result:
                text += "result";
                break;
            case VerifiedGame::End::Title:
                text += "title";
                break;
            case VerifiedGame::End::Running:
                text += "running";
                break;
        }
        text += "\n";
    }
    text += "end passes " + std::to_string(verification.passes) + " games " +
            std::to_string(verification.games.size()) + "\n";
    return text;
}

// Returns 2 when the request or its input is unusable, 1 when the session cannot be verified or
// printed.
int RunVerification(HeadlessRun& run, const char* program) {
    if (run.options.inputScript.empty()) {
        std::fprintf(stderr,
                     "%s: --verify wants the replay to verify (--input FILE, or - for standard input)\n",
                     program);
        return 2;
    }
    if (!run.options.screenshots.empty() || !run.options.audioOut.empty()) {
        std::fprintf(stderr,
                     "%s: --verify draws no picture and mixes no sound (no --screenshot, --audio-out)\n",
                     program);
        return 2;
    }
    std::string error;
    // Fills in replayFile, replayGame and the pass count, which the checks below depend on.
    if (!ReadInputFile(run, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    // A replay says how long the session is; a plain input script does not.
    if (run.replayFile.empty() && !run.framesGiven) {
        std::fprintf(stderr, "%s: %s: not a replay (an input script verifies with --frames N)\n", program,
                     run.options.inputScript == "-" ? "standard input" : run.options.inputScript.c_str());
        return 2;
    }
    // Another version of the game may play the same input another way.
    if (!run.replayGame.empty() && run.replayGame != platform::GameVersion()) {
        std::fprintf(stderr, "%s: cannot verify: the replay was recorded by pelmark %s, this is pelmark %s\n",
                     program, run.replayGame.c_str(), platform::GameVersion());
        return 1;
    }
    run.options.rulesOnly = true;
    Verification verification;
    if (VerifySession(run.options, run.frames, &verification, &error) != 0) {
        std::fprintf(stderr, "%s: cannot verify: %s\n", program, error.c_str());
        return 1;
    }
    const std::string text = VerificationText(verification);
    // fwrite may leave the text in the buffer, so a full disk can show up as late as the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write the verification to standard output\n", program);
        return 1;
    }
    return 0;
}
