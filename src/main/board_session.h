#pragma once
// The game plays for the world score board (pelmark --board URL): the player's key, a challenge
// whose seed the session is played from, a submission after every game, and an outbox that keeps
// what could not be sent until the next start. Everything here prints on standard output, lines
// beginning "board: ", and never waits in the game's own thread past the challenge's deadline.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace board {

// How long the first pass waits, from the moment the request began, for the session's seed.
inline constexpr std::chrono::milliseconds kSeedWait{3000};

struct Place {
    std::string address;  // the board, as BoardAddress keeps it
    std::string name;     // the player's name; "" takes the one this game last played under there
    std::string folder;  // where the keys, the challenges taken and the outbox are, with a trailing separator
};

// A submission waiting in the outbox (one file each) or on its way.
struct Entry {
    std::string address, name, challenge;
    int game = 0;  // the game of its session it ends at (1: the first)
    std::string replay;
};
std::string FormatEntry(const Entry& entry);
std::optional<Entry> ParseEntry(const std::string& text);

// The player's key on the board: the one kept in `place.folder`, else a new player created there
// (its key kept, mode 0600). nullopt with the reason in `why`.
std::optional<std::string> PlayerKey(Place& place, long timeoutMs, std::string* why);

class Session {
  public:
    // Starts at once in the background: the player (created on first use), a challenge, then the
    // outbox's submissions to this board.
    explicit Session(Place place);
    // Stops: a submission not delivered by then stays in the outbox.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The challenge's seed, waiting at most until kSeedWait after the request began: nullopt when
    // none came by then (the session then cannot go on the board, and this says so).
    std::optional<unsigned> Seed();
    // A game of the session ended: `replay`, the session so far, goes to the board in the background.
    void GameEnded(std::string replay);

  private:
    void Work();
    void TakeChallenge();
    std::string NoAnswerInTime() const;
    void SendOutbox();
    void Deliver(const std::string& outboxFile, const Entry& entry, bool earlier);
    void Watch();

    Place place_;
    std::string key_;
    std::chrono::steady_clock::time_point began_;
    std::mutex mutex_;
    std::condition_variable changed_;
    enum class SeedState { Asking, Taken, Failed, TooLate } seedState_ = SeedState::Asking;
    unsigned seed_ = 0;
    std::string challenge_;
    int games_ = 0;
    std::deque<Entry> queue_;
    struct Watched {
        std::string run;
        int game = 0;
        bool earlier = false;
    };
    std::vector<Watched> watched_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// pelmark --submit FILE: sends a replay recorded while playing for the board (the challenge it was
// played from is one this game took), waits for the verdict and prints it. The exit code: 0 when
// verified, 1 otherwise (what went wrong on stderr).
int SubmitFile(Place place, const std::string& file);

}  // namespace board
