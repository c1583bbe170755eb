#pragma once
// One small interface over the two databases the board runs on: SQLite (a file; WAL) and PostgreSQL
// (libpq). The board's SQL is written once for both (numbered parameters $1, $2, ... in order of first
// use, which SQLite reads as named ones); only the job claim differs (FOR UPDATE SKIP LOCKED).
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A unique constraint refused a row (a name taken, a replay already in).
struct UniqueViolation : DatabaseError {
    using DatabaseError::DatabaseError;
};

struct Param {
    std::optional<std::string> text;  // nullopt: NULL
    bool integer = false;
};
inline Param Text(std::string v) {
    return Param{std::move(v), false};
}
inline Param Int(std::int64_t v) {
    return Param{std::to_string(v), true};
}
inline Param Null() {
    return Param{std::nullopt, false};
}

using Row = std::vector<std::optional<std::string>>;

class Connection {
  public:
    virtual ~Connection() = default;
    // Runs one statement; the rows it returns (RETURNING included). Throws DatabaseError.
    virtual std::vector<Row> Query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    // Rows changed by the last statement.
    virtual std::int64_t Changes() = 0;
    // A transaction that writes: SQLite takes the write lock at once (BEGIN IMMEDIATE) so two writers
    // never deadlock on an upgrade.
    virtual void Begin() = 0;
    virtual void Commit() { Query("COMMIT"); }
    virtual void Rollback() { Query("ROLLBACK"); }
    virtual bool Postgres() const = 0;
};

// "postgresql://..." or "postgres://..." (a libpq URI) or a SQLite file path. Throws DatabaseError.
std::unique_ptr<Connection> Connect(const std::string& database);
bool IsPostgresUri(const std::string& database);

// Brings the schema up to this program's version (each step once, in order, in a transaction);
// refuses a database from a newer program. Safe to run from several processes at once.
void Migrate(Connection& db);
int SchemaVersion();

// Rolls back on scope exit unless committed.
class Transaction {
  public:
    explicit Transaction(Connection& db) : db_(db) { db_.Begin(); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.Rollback();
            } catch (...) {
            }
        }
    }
    void Commit() {
        db_.Commit();
        done_ = true;
    }

  private:
    Connection& db_;
    bool done_ = false;
};

}  // namespace scores
