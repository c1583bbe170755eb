/*
 * Gives SQLite and PostgreSQL one Connection interface and brings the schema up to date. Connect()
 * picks the kind from the database string; both kinds take SQL with $1-style parameters and return
 * every value as text or null, so callers need not care which one they have. Failures are thrown
 * as DatabaseError, or as UniqueViolation when a unique key was hit. Migrate() applies the missing
 * entries of `kSteps` in one transaction.
 */
#include "scores/database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>

namespace scores {
namespace {

class SqliteConnection final : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) {
        // NOMUTEX leaves out SQLite's own locking of the handle, so a connection must not be used
        // by two threads at once.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and has to be
            // closed. The destructor will not do it, since it does not run when the constructor
            // throws.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DatabaseError("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        // With a write-ahead log, readers go on while another connection writes.
        Query("PRAGMA journal_mode=WAL", {});
        Query("PRAGMA synchronous=NORMAL", {});
        // SQLite leaves foreign keys unenforced unless each connection asks; without this the
        // REFERENCES clauses would normally do nothing.
        Query("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has some.
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    std::vector<Row> Query(const std::string& sql, const std::vector<Param>& params) override {
        sqlite3_stmt* stmt = Prepare(sql);
        sqlite3_reset(stmt);
        // The statement comes from the cache, and a reset alone would keep the values bound last
        // time.
        sqlite3_clear_bindings(stmt);
        const int count = sqlite3_bind_parameter_count(stmt);
        // SQLite treats $1 as a name and numbers names by first appearance, so in each statement
        // $1 must appear before $2 and so on. A name used twice counts once.
        if (count != static_cast<int>(params.size()))
            throw DatabaseError("statement wants " + std::to_string(count) + " parameters: " + sql);
        for (int i = 0; i < count; ++i) {
            const Param& p = params[static_cast<std::size_t>(i)];
            // Integers arrive as text with a flag and are bound as numbers, so that they compare
            // as numbers. SQLITE_TRANSIENT makes SQLite copy a string.
            if (!p.text)
                sqlite3_bind_null(stmt, i + 1);
            else if (p.integer)
                sqlite3_bind_int64(stmt, i + 1, std::stoll(*p.text));
            else
                sqlite3_bind_text(stmt, i + 1, p.text->data(), static_cast<int>(p.text->size()),
                                  SQLITE_TRANSIENT);
        }
        std::vector<Row> rows;
        while (true) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // Copied before the reset, as later calls on the handle may replace the message.
                const std::string why = sqlite3_errmsg(db_);
                const int ext = sqlite3_extended_errcode(db_);
                sqlite3_reset(stmt);
                if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                    throw UniqueViolation(why);
                throw DatabaseError("SQLite: " + why);
            }
            Row row;
            const int cols = sqlite3_column_count(stmt);
            for (int c = 0; c < cols; ++c) {
                // The type is asked first because reading a column as text may convert it; the
                // byte count comes after the text for the same reason.
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        // SQLite changes this count only on INSERT, UPDATE or DELETE, so Changes() has meaning
        // only right after one of those.
        changes_ = sqlite3_changes(db_);
        // Ends the statement's read; left open, it could hold an old snapshot of the database.
        sqlite3_reset(stmt);
        return rows;
    }
    std::int64_t Changes() override { return changes_; }
    // Takes the write lock at once. A transaction that first read and then wrote could otherwise
    // fail if another connection wrote in between.
    void Begin() override { Query("BEGIN IMMEDIATE", {}); }
    bool Postgres() const override { return false; }

  private:
    // Caches by the exact SQL text and drops nothing before the connection closes, so values
    // belong in parameters, not in the text.
    sqlite3_stmt* Prepare(const std::string& sql) {
        const auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        // Compiles only the first statement of `sql` and ignores the rest, so each call must carry
        // a single one.
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_) + " in: " + sql);
        cache_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> cache_;
    std::int64_t changes_ = 0;
};

class PgConnection final : public Connection {
  public:
    explicit PgConnection(const std::string& uri) {
        conn_ = PQconnectdb(uri.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message never repeats the URI, which may hold a password.
            const std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw DatabaseError("cannot connect to PostgreSQL: " + why);
        }
        PQclear(PQexec(conn_, "SET client_min_messages TO warning"));
    }
    ~PgConnection() override { PQfinish(conn_); }

    std::vector<Row> Query(const std::string& sql, const std::vector<Param>& params) override {
        std::vector<const char*> values;
        values.reserve(params.size());
        // These pointers borrow from `params`, which outlives the call. A null pointer means SQL
        // NULL.
        for (const Param& p : params) values.push_back(p.text ? p.text->c_str() : nullptr);
        // No types are given, so the server infers each from its place in the SQL; `integer` is
        // not used here. The final 0 asks for results as text.
        PGresult* res = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // `state` points into `res`, so it is used and the message copied before PQclear.
            const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            const std::string why = PQresultErrorMessage(res);
            const bool unique = state && std::string(state) == "23505";
            PQclear(res);
            // Reconnects for the next query; this one still throws, and a transaction that was
            // open is lost with the old session.
            if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
            if (unique) throw UniqueViolation(why);
            throw DatabaseError("PostgreSQL: " + why);
        }
        std::vector<Row> rows;
        const int n = PQntuples(res);
        const int cols = PQnfields(res);
        for (int r = 0; r < n; ++r) {
            Row row;
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(res, r, c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(
                        std::string(PQgetvalue(res, r, c), static_cast<std::size_t>(PQgetlength(res, r, c))));
            }
            rows.push_back(std::move(row));
        }
        const char* tuples = PQcmdTuples(res);
        // The count comes as text and is empty for commands such as BEGIN, which stoll would throw
        // on.
        changes_ = tuples && *tuples ? std::stoll(tuples) : 0;
        PQclear(res);
        return rows;
    }
    std::int64_t Changes() override { return changes_; }
    void Begin() override { Query("BEGIN", {}); }
    bool Postgres() const override { return true; }

  private:
    PGconn* conn_ = nullptr;
    std::int64_t changes_ = 0;
};

// Each step brings the schema from version i to i + 1. Written for both databases: the types are
// the ones SQLite and PostgreSQL read alike; ids come from a sequence table of our own.
struct Step {
    // Both texts must end at the same schema. They differ in how ids are numbered, INTEGER PRIMARY
    // KEY here and BIGSERIAL there, and in how a table can be altered.
    const char* sqlite;
    const char* postgres;
};
// An entry's position is its version, so new steps go at the end and databases that already ran
// one will not see later edits to it. SQLite cannot drop a UNIQUE constraint, so the second step
// copies `runs` into a new table, while PostgreSQL drops the constraint by the name it gives by
// default.
const Step kSteps[] = {
    {R"(
CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  key_hash TEXT NOT NULL, created BIGINT NOT NULL);
CREATE TABLE challenges (token_hash TEXT PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  seed BIGINT NOT NULL, issued BIGINT NOT NULL, expires BIGINT NOT NULL, run_id BIGINT);
CREATE TABLE runs (id INTEGER PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  challenge_hash TEXT NOT NULL UNIQUE, replay_hash TEXT NOT NULL UNIQUE, replay TEXT NOT NULL,
  replay_passes BIGINT NOT NULL, status TEXT NOT NULL, reason TEXT, cleared INTEGER NOT NULL DEFAULT 0,
  passes BIGINT NOT NULL DEFAULT 0, games TEXT, submitted BIGINT NOT NULL, verified BIGINT,
  claim TEXT, lease_until BIGINT, attempts INTEGER NOT NULL DEFAULT 0, verify_ms BIGINT);
CREATE INDEX runs_pending ON runs (status, id);
CREATE INDEX runs_player ON runs (player_id, id);
CREATE INDEX runs_board ON runs (status, cleared, passes);
CREATE INDEX challenges_expires ON challenges (expires);
)",
     R"(
CREATE TABLE players (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  key_hash TEXT NOT NULL, created BIGINT NOT NULL);
CREATE TABLE challenges (token_hash TEXT PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  seed BIGINT NOT NULL, issued BIGINT NOT NULL, expires BIGINT NOT NULL, run_id BIGINT);
CREATE TABLE runs (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  challenge_hash TEXT NOT NULL UNIQUE, replay_hash TEXT NOT NULL UNIQUE, replay TEXT NOT NULL,
  replay_passes BIGINT NOT NULL, status TEXT NOT NULL, reason TEXT, cleared INTEGER NOT NULL DEFAULT 0,
  passes BIGINT NOT NULL DEFAULT 0, games TEXT, submitted BIGINT NOT NULL, verified BIGINT,
  claim TEXT, lease_until BIGINT, attempts INTEGER NOT NULL DEFAULT 0, verify_ms BIGINT);
CREATE INDEX runs_pending ON runs (status, id);
CREATE INDEX runs_player ON runs (player_id, id);
CREATE INDEX runs_board ON runs (status, cleared, passes);
CREATE INDEX challenges_expires ON challenges (expires);
)"},
    // A challenge carries its session's runs: each later one a longer replay of the same session
    // (a game after a game), so runs no longer hold their challenge alone.
    {R"(
CREATE TABLE runs_next (id INTEGER PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  challenge_hash TEXT NOT NULL, replay_hash TEXT NOT NULL UNIQUE, replay TEXT NOT NULL,
  replay_passes BIGINT NOT NULL, status TEXT NOT NULL, reason TEXT, cleared INTEGER NOT NULL DEFAULT 0,
  passes BIGINT NOT NULL DEFAULT 0, games TEXT, submitted BIGINT NOT NULL, verified BIGINT,
  claim TEXT, lease_until BIGINT, attempts INTEGER NOT NULL DEFAULT 0, verify_ms BIGINT);
INSERT INTO runs_next SELECT id, player_id, challenge_hash, replay_hash, replay, replay_passes, status, reason,
  cleared, passes, games, submitted, verified, claim, lease_until, attempts, verify_ms FROM runs;
DROP TABLE runs;
ALTER TABLE runs_next RENAME TO runs;
CREATE INDEX runs_pending ON runs (status, id);
CREATE INDEX runs_player ON runs (player_id, id);
CREATE INDEX runs_board ON runs (status, cleared, passes);
CREATE INDEX runs_challenge ON runs (challenge_hash, id);
)",
     R"(
ALTER TABLE runs DROP CONSTRAINT runs_challenge_hash_key;
CREATE INDEX runs_challenge ON runs (challenge_hash, id);
)"},
};

// Splits a step into statements (none of ours holds a ';' inside).
std::vector<std::string> Statements(const char* text) {
    // A statement is kept only when its ';' is reached, so the last one in a step needs it too.
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = text; *p; ++p) {
        if (*p == ';') {
            if (cur.find_first_not_of(" \n\t") != std::string::npos) out.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    return out;
}

}  // namespace

// The two URI schemes libpq accepts; any other string is taken as the path of an SQLite file,
// created if missing.
bool IsPostgresUri(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Connection> Connect(const std::string& database) {
    if (IsPostgresUri(database)) return std::make_unique<PgConnection>(database);
    return std::make_unique<SqliteConnection>(database);
}

int SchemaVersion() {
    return static_cast<int>(std::size(kSteps));
}

// Call it before using the tables; on a current database it changes nothing but rewriting the
// version row.
void Migrate(Connection& db) {
    // One process migrates at a time (PostgreSQL: the table lock below; SQLite: BEGIN IMMEDIATE);
    // the others wait and then find nothing to do.
    db.Query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // The version table is created before this, as the lock below needs it to exist.
    Transaction tx(db);
    if (db.Postgres()) db.Query("LOCK TABLE schema_version IN EXCLUSIVE MODE");
    const std::vector<Row> rows = db.Query("SELECT version FROM schema_version");
    // No row means a new database, which counts as version 0.
    int version = rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
    if (version > SchemaVersion()) {
        throw DatabaseError("the database has schema version " + std::to_string(version) +
                            ", newer than this program's " + std::to_string(SchemaVersion()) +
                            ": run a newer pelmark-scores");
    }
    // Version 0 runs both steps and version 1 only kSteps[1]; either way `version` ends at 2, the
    // number stored below.
    for (; version < SchemaVersion(); ++version) {
        const Step& step = kSteps[version];
        for (const std::string& sql : Statements(db.Postgres() ? step.postgres : step.sqlite)) db.Query(sql);
    }
    // Deleting and inserting leaves exactly one row, whether or not there was one before.
    db.Query("DELETE FROM schema_version");
    db.Query("INSERT INTO schema_version (version) VALUES ($1)", {Int(version)});
    tx.Commit();
}

}  // namespace scores
