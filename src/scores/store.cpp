/*
 * Keeps players, challenges and runs in the database behind db_. A submission enters through
 * SubmitRun as a pending run tied to its challenge. A worker takes it with Claim, may extend its
 * lease with Renew, and ends with Finish or Release; those three act only while the worker's claim
 * still stands on the row. Board ranks the runs whose status has become 'verified'.
 */
#include "scores/store.h"

namespace scores {
namespace {

// NULL reads as 0 here and as an empty string in S, so code that must tell NULL apart has to test
// the optional itself, as FindChallenge does for run_id. Text that is not a number makes stoll
// throw.
std::int64_t I(const std::optional<std::string>& v) {
    return v ? std::stoll(*v) : 0;
}
std::string S(const std::optional<std::string>& v) {
    return v ? *v : std::string();
}

// The order must match the indexes in ToRun, and a query using this list must name its tables r
// and p.
constexpr const char* kRunColumns =
    "r.id, r.player_id, p.name, r.status, r.reason, r.cleared, r.passes, r.games, r.verified";

RunRow ToRun(const Row& r) {
    RunRow run;
    run.id = I(r[0]);
    run.playerId = I(r[1]);
    run.name = S(r[2]);
    run.status = S(r[3]);
    run.reason = S(r[4]);
    run.cleared = static_cast<int>(I(r[5]));
    run.passes = I(r[6]);
    run.games = S(r[7]);
    run.verified = I(r[8]);
    return run;
}

}  // namespace

// Relies on the database's unique constraint instead of looking first, so of two simultaneous
// requests for one name only one can succeed. False means a value was already in use.
bool Store::CreatePlayer(const std::string& name, const std::string& nameKey, const std::string& keyHash,
                         std::int64_t now) {
    try {
        db_.Query("INSERT INTO players (name, name_key, key_hash, created) VALUES ($1, $2, $3, $4)",
                  {Text(name), Text(nameKey), Text(keyHash), Int(now)});
        return true;
    } catch (const UniqueViolation&) {
        return false;
    }
}

std::optional<PlayerRow> Store::FindPlayer(const std::string& nameKey) {
    const auto rows =
        db_.Query("SELECT id, name, key_hash FROM players WHERE name_key = $1", {Text(nameKey)});
    if (rows.empty()) return std::nullopt;
    return PlayerRow{I(rows[0][0]), S(rows[0][1]), S(rows[0][2])};
}

// Challenges that already have a run are kept, because SubmitRun reaches the session's latest run
// through run_id.
void Store::CreateChallenge(const std::string& tokenHash, std::int64_t playerId, std::uint32_t seed,
                            std::int64_t issued, std::int64_t expires) {
    // Challenges long expired and never used go as new ones come.
    db_.Query("DELETE FROM challenges WHERE expires < $1 AND run_id IS NULL", {Int(issued - 86400000)});
    db_.Query(
        "INSERT INTO challenges (token_hash, player_id, seed, issued, expires) VALUES ($1, $2, $3, $4, $5)",
        {Text(tokenHash), Int(playerId), Int(seed), Int(issued), Int(expires)});
}

// Expiry is not checked here: an expired challenge is still returned, with its expires value for
// the caller to compare.
std::optional<ChallengeRow> Store::FindChallenge(const std::string& tokenHash) {
    const auto rows =
        db_.Query("SELECT player_id, seed, issued, expires, run_id FROM challenges WHERE token_hash = $1",
                  {Text(tokenHash)});
    if (rows.empty()) return std::nullopt;
    ChallengeRow c;
    c.playerId = I(rows[0][0]);
    c.seed = static_cast<std::uint32_t>(I(rows[0][1]));
    c.issued = I(rows[0][2]);
    c.expires = I(rows[0][3]);
    // Left unset when NULL, so "no run yet" is not confused with a run id of 0.
    if (rows[0][4]) c.runId = I(rows[0][4]);
    return c;
}

// Writes *playerId only when a run is found.
std::optional<std::int64_t> Store::RunByReplay(const std::string& replayHash, std::int64_t* playerId) {
    const auto rows = db_.Query("SELECT id, player_id FROM runs WHERE replay_hash = $1", {Text(replayHash)});
    if (rows.empty()) return std::nullopt;
    *playerId = I(rows[0][1]);
    return I(rows[0][0]);
}

namespace {

// A replay up to its end line (the end line says how many passes and checks them; the lines before
// it are the session itself).
std::string_view BeforeEndLine(std::string_view replay) {
    const std::size_t at = replay.rfind("\n# end ");
    // The newline before the end line is kept so that a prefix always stops at a line boundary;
    // without it, a last line "12" would also match the start of "123". For example "a\nb\n# end
    // 5" becomes "a\nb\n".
    return at == std::string_view::npos ? replay : replay.substr(0, at + 1);
}

}  // namespace

// The later replay must repeat the earlier one's session text from the start and have strictly
// more passes. "a\n# end 5" is continued by "a\nb\n# end 9", since "a\nb\n" starts with "a\n".
bool ContinuesSession(std::string_view earlier, std::int64_t earlierPasses, std::string_view later,
                      std::int64_t laterPasses) {
    return laterPasses > earlierPasses && BeforeEndLine(later).starts_with(BeforeEndLine(earlier));
}

// Stores a replay and makes it its challenge's latest run, in one transaction. Each return before
// Commit leaves nothing stored. The caller tells the results apart by fresh for a new run and
// challengeTaken for a refusal; otherwise the replay was already known.
Store::Submitted Store::SubmitRun(std::int64_t playerId, const std::string& challengeHash,
                                  const std::string& replayHash, const std::string& replay,
                                  std::int64_t replayPasses, std::int64_t now) {
    Transaction tx(db_);
    Submitted out;
    std::int64_t owner = 0;
    // Comes before the continuation check, so that sending the same replay again returns its run;
    // that check would refuse it for not having more passes.
    if (const auto existing = RunByReplay(replayHash, &owner)) {
        out.run = *existing;
        return out;
    }
    // The challenge's latest run, which this one must continue.
    std::int64_t latest = 0;
    const auto rows = db_.Query(
        "SELECT r.id, r.replay, r.replay_passes FROM challenges c JOIN runs r ON r.id = c.run_id "
        "WHERE c.token_hash = $1",
        {Text(challengeHash)});
    // No row means the challenge has no run yet or does not exist. Both leave latest at 0, and the
    // UPDATE below separates them, as it finds no row for an unknown challenge.
    if (!rows.empty()) {
        latest = I(rows[0][0]);
        if (!ContinuesSession(S(rows[0][1]), I(rows[0][2]), replay, replayPasses)) {
            out.challengeTaken = true;
            return out;
        }
    }
    try {
        const auto rows = db_.Query(
            "INSERT INTO runs (player_id, challenge_hash, replay_hash, replay, replay_passes, status, "
            "submitted) "
            "VALUES ($1, $2, $3, $4, $5, 'pending', $6) RETURNING id",
            {Int(playerId), Text(challengeHash), Text(replayHash), Text(replay), Int(replayPasses),
             Int(now)});
        out.run = I(rows.at(0)[0]);
    } catch (const UniqueViolation&) {
        return out;  // the same replay, stored by a submission racing this one: its answer
    }
    // Two submissions racing for one challenge's next run: the first to move it on wins.
    db_.Query("UPDATE challenges SET run_id = $1 WHERE token_hash = $2 AND COALESCE(run_id, 0) = $3",
              {Int(out.run), Text(challengeHash), Int(latest)});
    // Must directly follow the UPDATE whose rows it counts. If run 7 was the latest and two
    // submissions insert 8 and 9, the first moves run_id from 7 to 8; the second still looks for
    // 7, changes nothing and is refused. Its out.run then names an insert that is undone, so
    // challengeTaken has to be read first.
    if (db_.Changes() != 1) {
        out.challengeTaken = true;
        return out;  // rolled back
    }
    tx.Commit();
    out.fresh = true;
    return out;
}

std::optional<RunRow> Store::GetRun(std::int64_t id) {
    const auto rows = db_.Query(std::string("SELECT ") + kRunColumns +
                                    " FROM runs r JOIN players p ON p.id = r.player_id WHERE r.id = $1",
                                {Int(id)});
    if (rows.empty()) return std::nullopt;
    return ToRun(rows[0]);
}

// Newest first by id, whatever the status.
std::vector<RunRow> Store::PlayerRuns(std::int64_t playerId, int limit) {
    std::vector<RunRow> out;
    for (const Row& r :
         db_.Query(std::string("SELECT ") + kRunColumns +
                       " FROM runs r JOIN players p ON p.id = r.player_id WHERE r.player_id = $1 "
                       "ORDER BY r.id DESC LIMIT $2",
                   {Int(playerId), Int(limit)}))
        out.push_back(ToRun(r));
    return out;
}

std::optional<std::string> Store::Replay(std::int64_t id) {
    const auto rows = db_.Query("SELECT replay FROM runs WHERE id = $1", {Int(id)});
    if (rows.empty()) return std::nullopt;
    return S(rows[0][0]);
}

// Numbers each player's verified runs from best to worst and keeps the first, then sorts the
// players by the same rule: more missions, fewer passes, earlier verification, lower id. The two
// ORDER BY lists must stay in step, or a player's chosen run would not be the one the ranking
// favours.
std::vector<BoardRow> Store::Board() {
    std::vector<BoardRow> out;
    for (const Row& r : db_.Query("SELECT id, name, cleared, passes, verified FROM ("
                                  " SELECT r.id, p.name, r.cleared, r.passes, r.verified, ROW_NUMBER() OVER "
                                  "(PARTITION BY r.player_id"
                                  "  ORDER BY r.cleared DESC, r.passes ASC, r.verified ASC, r.id ASC) AS k"
                                  " FROM runs r JOIN players p ON p.id = r.player_id WHERE r.status = "
                                  "'verified' AND r.cleared > 0) b"
                                  " WHERE k = 1 ORDER BY cleared DESC, passes ASC, verified ASC, id ASC"))
        out.push_back(BoardRow{I(r[0]), S(r[1]), static_cast<int>(I(r[2])), I(r[3]), I(r[4])});
    return out;
}

// A status that no run has is absent from the result, not listed with 0.
std::vector<std::pair<std::string, std::int64_t>> Store::Counts() {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const Row& r : db_.Query("SELECT status, COUNT(*) FROM runs GROUP BY status"))
        out.emplace_back(S(r[0]), I(r[1]));
    return out;
}

// Picks and marks the oldest available run in a single UPDATE. The status stays 'pending' while a
// worker holds it; only the lease hides it from others. Once leaseUntil is below another caller's
// now, that caller can take the run over under its own claim. The attempts returned include this
// one.
std::optional<Job> Store::Claim(const std::string& claim, std::int64_t now, std::int64_t leaseUntil) {
    // PostgreSQL: claimers skip each other's locked rows. SQLite: one writer at a time anyway.
    const std::string pick = db_.Postgres()
                                 ? "SELECT id FROM runs WHERE status = 'pending' AND (lease_until IS NULL OR "
                                   "lease_until < $3) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED"
                                 : "SELECT id FROM runs WHERE status = 'pending' AND (lease_until IS NULL OR "
                                   "lease_until < $3) ORDER BY id LIMIT 1";
    const auto rows =
        db_.Query("UPDATE runs SET claim = $1, lease_until = $2, attempts = attempts + 1 WHERE id = (" +
                      pick + ") RETURNING id, replay, attempts",
                  {Text(claim), Int(leaseUntil), Int(now)});
    if (rows.empty()) return std::nullopt;
    return Job{I(rows[0][0]), S(rows[0][1]), static_cast<int>(I(rows[0][2]))};
}

// Records the result only if the run is pending under this claim, and clears the claim. A worker
// whose run was taken over, or that finishes twice, gets false and changes nothing. An empty
// reason is stored as NULL and reads back as empty.
bool Store::Finish(std::int64_t run, const std::string& claim, const std::string& status,
                   const std::string& reason, int cleared, std::int64_t passes, const std::string& games,
                   std::int64_t now, std::int64_t verifyMs) {
    db_.Query(
        "UPDATE runs SET status = $1, reason = $2, cleared = $3, passes = $4, games = $5, verified = $6, "
        "verify_ms = $7, claim = NULL, lease_until = NULL WHERE id = $8 AND claim = $9 AND status = "
        "'pending'",
        {Text(status), reason.empty() ? Null() : Text(reason), Int(cleared), Int(passes), Text(games),
         Int(now), Int(verifyMs), Int(run), Text(claim)});
    return db_.Changes() == 1;
}

// A lease that has already run out can still be renewed as long as nobody else has claimed the
// run. False tells the worker that the run is no longer its own.
bool Store::Renew(std::int64_t run, const std::string& claim, std::int64_t leaseUntil) {
    db_.Query("UPDATE runs SET lease_until = $1 WHERE id = $2 AND claim = $3 AND status = 'pending'",
              {Int(leaseUntil), Int(run), Text(claim)});
    return db_.Changes() == 1;
}

// Hands the run back unfinished and takes back the attempt that Claim counted. With the lease
// cleared it can be claimed again at once; a claim that no longer holds matches no row.
void Store::Release(std::int64_t run, const std::string& claim) {
    db_.Query(
        "UPDATE runs SET claim = NULL, lease_until = NULL, attempts = attempts - 1 WHERE id = $1 AND claim = "
        "$2 "
        "AND status = 'pending'",
        {Int(run), Text(claim)});
}

}  // namespace scores
