#pragma once
// What the board keeps, over one database connection: players (their keys hashed), challenges (their
// tokens hashed), runs and their verification jobs. No address is ever stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scores/database.h"

namespace scores {

struct PlayerRow {
    std::int64_t id = 0;
    std::string name;
    std::string keyHash;
};

struct ChallengeRow {
    std::int64_t playerId = 0;
    std::uint32_t seed = 0;
    std::int64_t issued = 0;   // ms since the epoch
    std::int64_t expires = 0;  // ms since the epoch
    std::optional<std::int64_t> runId;
};

struct RunRow {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    std::string name;
    std::string status;  // pending, verified, refused
    std::string reason;
    int cleared = 0;
    std::int64_t passes = 0;
    std::string games;  // "cleared passes" per game, ';' between
    std::int64_t verified = 0;
};

struct BoardRow {
    std::int64_t run = 0;
    std::string name;
    int cleared = 0;
    std::int64_t passes = 0;
    std::int64_t verified = 0;
};

struct Job {
    std::int64_t run = 0;
    std::string replay;
    int attempts = 0;  // claims so far, this one included
};

// A later replay of the same session as `earlier`: the same lines up to earlier's end line, then more
// passes. One challenge's runs are such a chain.
bool ContinuesSession(std::string_view earlier, std::int64_t earlierPasses, std::string_view later,
                      std::int64_t laterPasses);

class Store {
  public:
    explicit Store(Connection& db) : db_(db) {}

    // false when the name (folded) is taken.
    bool CreatePlayer(const std::string& name, const std::string& nameKey, const std::string& keyHash,
                      std::int64_t now);
    std::optional<PlayerRow> FindPlayer(const std::string& nameKey);

    void CreateChallenge(const std::string& tokenHash, std::int64_t playerId, std::uint32_t seed,
                         std::int64_t issued, std::int64_t expires);
    std::optional<ChallengeRow> FindChallenge(const std::string& tokenHash);

    struct Submitted {
        std::int64_t run = 0;
        bool fresh = false;           // false: the same replay was in already (the first run's answer)
        bool challengeTaken = false;  // by a run this replay does not continue
    };
    // In one transaction: the same replay returns its run; else the run is stored as pending and
    // becomes its challenge's latest, if the challenge has none yet or this replay continues its
    // latest (the same session played on: that run's replay up to its end line, then more passes).
    Submitted SubmitRun(std::int64_t playerId, const std::string& challengeHash,
                        const std::string& replayHash, const std::string& replay, std::int64_t replayPasses,
                        std::int64_t now);
    std::optional<std::int64_t> RunByReplay(const std::string& replayHash, std::int64_t* playerId);

    std::optional<RunRow> GetRun(std::int64_t id);
    std::vector<RunRow> PlayerRuns(std::int64_t playerId, int limit);
    std::optional<std::string> Replay(std::int64_t id);
    // Each player's best verified run with at least one mission, best first.
    std::vector<BoardRow> Board();
    // Runs by status.
    std::vector<std::pair<std::string, std::int64_t>> Counts();

    // The oldest pending run nobody holds (or whose holder's lease ran out), held by `claim` until
    // `leaseUntil`.
    std::optional<Job> Claim(const std::string& claim, std::int64_t now, std::int64_t leaseUntil);
    // Only the holder of the claim writes the result; false when the claim was lost (lease ran out
    // and someone else took the run).
    bool Finish(std::int64_t run, const std::string& claim, const std::string& status,
                const std::string& reason, int cleared, std::int64_t passes, const std::string& games,
                std::int64_t now, std::int64_t verifyMs);
    // The holder is still at it: its lease runs until `leaseUntil`. false when the claim was lost.
    bool Renew(std::int64_t run, const std::string& claim, std::int64_t leaseUntil);
    // Gives the run back for another verifier at once (shutting down).
    void Release(std::int64_t run, const std::string& claim);

  private:
    Connection& db_;
};

}  // namespace scores
