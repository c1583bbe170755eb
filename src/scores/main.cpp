// pelmark-scores: the world score board. It believes no score a client claims: each run is a replay,
// played again by the game's own program before it counts.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scores/api.h"
#include "scores/client.h"
#include "scores/database.h"
#include "scores/http_server.h"
#include "scores/json.h"
#include "scores/verifiers.h"

namespace {

using namespace scores;

// The game's program that plays runs again, unless --game names another.
const char kVerifier[] = "pelmark-verify";

// The defaults are written out by hand here and must be kept in step with ServerOptions, for
// example 180 and 120 seconds for a re-play. The one for --lease is not set there but comes from
// the pool's own configuration.
const char kUsage[] =
    "Usage:\n"
    "  pelmark-scores serve --database DB [--listen HOST:PORT] [--verifiers N] [options]\n"
    "  pelmark-scores verify --database DB [--verifiers N] [options]\n"
    "  pelmark-scores player URL NAME\n"
    "  pelmark-scores challenge URL --name NAME --key KEY\n"
    "  pelmark-scores submit URL FILE --name NAME --key KEY --challenge TOKEN [--wait]\n"
    "  pelmark-scores --help | --version\n"
    "\n"
    "serve answers the board's HTTP API and page and verifies runs; verify only verifies (more\n"
    "machines sharing one PostgreSQL). DB is a SQLite file or a postgresql:// URI.\n"
    "\n"
    "Options of serve and verify:\n"
    "  --database DB           SQLite file (created if missing) or postgresql://...\n"
    "  --listen HOST:PORT      where serve listens (default 127.0.0.1:8080; port 0: any, printed)\n"
    "  --verifiers N           verification workers in this process (default: the number of cores;\n"
    "                          serve takes 0 to leave verification to verify processes)\n"
    "  --game PATH             the game's program that plays runs again (default: pelmark-verify\n"
    "                          beside this program, else on PATH; pelmark-headless works too)\n"
    "  --data DIR              the game's data folder for it (default: the game's own)\n"
    "  --verify-timeout S      wall-clock seconds a re-play may take (default 180)\n"
    "  --verify-cpu S          CPU seconds a re-play may take (default 120)\n"
    "  --verify-memory MIB     memory a re-play may take (default 2048)\n"
    "  --lease S               seconds a claim lasts unless renewed (default 30; a verifier renews\n"
    "                          it while it plays, so one that dies frees its run within S)\n"
    "  --allow-origin ORIGIN   answer browser pages from ORIGIN (CORS); may be repeated\n"
    "  --threads N             HTTP threads (default 4)\n"
    "  --max-connections N     open connections at most (default 1024)\n"
    "  --header-timeout S      seconds a request's header may take to come (default 10)\n"
    "  --idle-timeout S        seconds a kept-alive connection may wait for a request (default 30)\n"
    "  --rate-address N        POSTs a minute from one address (default 120)\n"
    "  --rate-player N         challenges and runs a minute for one player (default 60)\n"
    "  --challenge-hours N     how long a challenge is valid (default 3)\n"
    "  --quiet                 no line per request\n"
    "\n"
    "submit sends a replay recorded from a challenge's seed; --wait waits for its verdict.\n"
    "Exit status: 0 done, 1 refused or failed, 2 bad command line.\n";

// Returns the exit status for a bad command line, so callers can write return Usage(...). The text
// goes to stderr here, while --help prints it to stdout and succeeds.
int Usage(const std::string& error) {
    std::fprintf(stderr, "pelmark-scores: %s\n%s", error.c_str(), kUsage);
    return 2;
}

// The whole text must be a decimal number within lo..hi: an empty string, "80x", "+5" and " 5" are
// refused. *out may be changed even when the answer is false: "70000" against 0..65535 leaves
// 70000 in it.
bool ToInt(const std::string& text, long long* out, long long lo, long long hi) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size() && *out >= lo && *out <= hi;
}

std::string SelfDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no NUL, so the length it returned decides where the path ends.
    // /opt/bin/pelmark-scores gives /opt/bin.
    std::string path(buf, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// Two values mean "not given": verifiers = -1, because 0 is a real choice for serve, and lease =
// 0, which ParseServer does not accept from the command line. The numbers are long long for ToInt;
// the ranges checked in ParseServer let them be narrowed to int later.
struct ServerOptions {
    std::string database, listen = "127.0.0.1:8080", game, data;
    long long verifiers = -1, timeout = 180, cpu = 120, memory = 2048, lease = 0, threads = 4,
              maxConnections = 1024, challengeHours = 3, headerTimeout = 10, idleTimeout = 30;
    double rateAddress = 120, ratePlayer = 60;
    std::vector<std::string> origins;
    bool quiet = false;
};

// Parses serve's and verify's options; "" or the error.
std::string ParseServer(const std::vector<std::string>& args, ServerOptions* o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quiet") {
            o->quiet = true;
            continue;
        }
        // Past this point each option takes the next argument as its value. The last argument has
        // none, so it is reported as an option lacking a value or, without the dashes, as a stray
        // word.
        if (i + 1 >= args.size())
            return a.starts_with("--") ? a + " needs a value" : "unexpected argument " + a;
        // Moving i on here makes the loop skip the value. v refers into args, which does not
        // change during the parse.
        const std::string& v = args[++i];
        long long n = 0;
        // Parses into n first, so a refused value leaves the option's field as it was.
        const auto num = [&](long long* out, long long lo, long long hi) {
            if (!ToInt(v, &n, lo, hi)) return false;
            *out = n;
            return true;
        };
        if (a == "--database") {
            o->database = v;
        } else if (a == "--listen") {
            o->listen = v;
        } else if (a == "--game") {
            o->game = v;
        } else if (a == "--data") {
            o->data = v;
        } else if (a == "--allow-origin") {
            // Origins add up over repeated options; for the others a repeat replaces the earlier
            // value.
            o->origins.push_back(v);
        } else if (a == "--verifiers") {
            if (!num(&o->verifiers, 0, 1024)) return "bad --verifiers value " + v;
        } else if (a == "--verify-timeout") {
            if (!num(&o->timeout, 1, 86400)) return "bad --verify-timeout value " + v;
        } else if (a == "--verify-cpu") {
            if (!num(&o->cpu, 1, 86400)) return "bad --verify-cpu value " + v;
        } else if (a == "--verify-memory") {
            // Counted in MiB: from 16 up to 1048576, which is 1 TiB. PoolConfig turns it into
            // bytes.
            if (!num(&o->memory, 16, 1 << 20)) return "bad --verify-memory value " + v;
        } else if (a == "--lease") {
            if (!num(&o->lease, 1, 86400)) return "bad --lease value " + v;
        } else if (a == "--threads") {
            if (!num(&o->threads, 1, 256)) return "bad --threads value " + v;
        } else if (a == "--max-connections") {
            if (!num(&o->maxConnections, 1, 1000000)) return "bad --max-connections value " + v;
        } else if (a == "--header-timeout") {
            if (!num(&o->headerTimeout, 1, 3600)) return "bad --header-timeout value " + v;
        } else if (a == "--idle-timeout") {
            if (!num(&o->idleTimeout, 1, 3600)) return "bad --idle-timeout value " + v;
        } else if (a == "--challenge-hours") {
            if (!num(&o->challengeHours, 1, 24 * 30)) return "bad --challenge-hours value " + v;
        } else if (a == "--rate-address" || a == "--rate-player") {
            // The rates are kept as double but read as whole numbers, so they go through a long
            // long of their own; "1.5" is refused.
            long long r = 0;
            if (!num(&r, 1, 100000000)) {
                std::string why = "bad ";
                why += a;
                why += " value ";
                return why + v;
            }
            (a == "--rate-address" ? o->rateAddress : o->ratePlayer) = static_cast<double>(r);
        } else {
            return "unknown option " + a;
        }
    }
    if (o->database.empty()) return "--database is needed";
    return {};
}

// The game's verifier as an absolute path (the re-play runs in /), or "" when there is none. By
// default pelmark-verify, the game's re-play without SDL: it starts far faster than pelmark-headless,
// which takes the same --verify command line.
std::string FindGame(const std::string& given) {
    // An explicit name is used as given. With none, the two places beside this program are tried
    // first, and after them the bare name goes through the PATH search below.
    std::string name = given;
    if (name.empty()) {
        // Installed side by side, or this program in its build tree (src/scores/ beside src/).
        for (const std::string& beside : {SelfDir() + "/" + kVerifier, SelfDir() + "/../" + kVerifier}) {
            char resolved[PATH_MAX];
            if (access(beside.c_str(), X_OK) == 0 && realpath(beside.c_str(), resolved)) return resolved;
        }
        name = kVerifier;
    }
    // A name with a slash is taken as a path and not searched for. That also ends the recursion: a
    // candidate found in PATH contains a slash, so the inner call just resolves it.
    if (name.find('/') == std::string::npos) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin:/usr/games";
        // /usr/games is searched last even when PATH leaves it out.
        dirs += ":/usr/games";
        for (std::size_t pos = 0; pos <= dirs.size();) {
            // Without another colon the entry ends at the end of the text. "/a:/b" gives "/a" from
            // 0 to 2 and "/b" from 3 to 5; then pos is 6, past the size of 5, and the loop ends.
            const std::size_t end = std::min(dirs.find(':', pos), dirs.size());
            const std::string candidate = dirs.substr(pos, end - pos) + "/" + name;
            // end > pos skips empty entries, which would otherwise make the candidate a file in
            // the root folder.
            if (end > pos && access(candidate.c_str(), X_OK) == 0) return FindGame(candidate);
            pos = end + 1;
        }
        return {};
    }
    char resolved[PATH_MAX];
    // Symbolic links are resolved before the check, so the path handed on is the one that was
    // found executable. An empty result tells Serve and Verify to report the program as missing.
    if (!realpath(name.c_str(), resolved) || access(resolved, X_OK) != 0) return {};
    return resolved;
}

VerifierPoolConfig PoolConfig(const ServerOptions& o, int defaultWorkers, const std::string& game) {
    VerifierPoolConfig c;
    c.database = o.database;
    // The test is >= 0, not > 0, so an explicit 0 stays 0 workers instead of becoming the default.
    c.workers = o.verifiers >= 0 ? static_cast<int>(o.verifiers) : defaultWorkers;
    // Assigns the whole verifier setting, so the limits below must come after it or they would be
    // overwritten.
    c.verifier = HeadlessVerifier(game, o.data);
    c.verifier.wallSeconds = static_cast<int>(o.timeout);
    c.verifier.cpuSeconds = static_cast<int>(o.cpu);
    // MiB to bytes: 2048 << 20 is 2147483648, one more than a 32-bit int holds, so the shift is
    // done in long long.
    c.verifier.memoryBytes = o.memory << 20;
    // Without --lease the value that VerifierPoolConfig starts with is kept.
    if (o.lease > 0) c.leaseSeconds = static_cast<int>(o.lease);
    return c;
}

bool OpenDatabase(const std::string& database) {
    // Several processes may start at once on one PostgreSQL: a racing migration is tried again.
    for (int attempt = 0;; ++attempt) {
        try {
            // This connection serves the migration alone and is closed on return. The HTTP threads
            // open their own later, through ConnectionPool.
            const auto db = Connect(database);
            Migrate(*db);
            return true;
        } catch (const DatabaseError& e) {
            // Three more tries at most, without a pause, and for PostgreSQL alone. A failure to
            // connect is told apart by the words in its message and is reported at once, so a
            // change to that wording changes what is tried again.
            if (attempt < 3 && IsPostgresUri(database) &&
                std::string(e.what()).find("cannot connect") == std::string::npos)
                continue;
            std::fprintf(stderr, "pelmark-scores: %s\n", e.what());
            return false;
        }
    }
}

// Each HTTP thread its own database connection, kept for the life of the server.
class ConnectionPool {
  public:
    explicit ConnectionPool(std::string database) : database_(std::move(database)) {}
    // Gives the calling thread its connection, opened on first use. Each one is used by a single
    // thread, so the mutex guards the map and not the queries. The reference stays good while
    // other threads add theirs, because the map holds pointers and removes nothing.
    Connection& Mine() {
        const std::thread::id me = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex_);
            const auto it = connections_.find(me);
            if (it != connections_.end()) return *it->second;
        }
        // If this throws, nothing has been stored, and the thread's next call tries to connect
        // again.
        std::unique_ptr<Connection> fresh = Connect(database_);  // outside the lock: it may take a while
        std::lock_guard lock(mutex_);
        // The key cannot have appeared since the lookup, as a thread adds no id but its own.
        return *connections_.emplace(me, std::move(fresh)).first->second;
    }

  private:
    std::string database_;
    std::mutex mutex_;
    std::map<std::thread::id, std::unique_ptr<Connection>> connections_;
};

int Serve(const ServerOptions& o) {
    // The last colon divides host from port, so an IPv6 address keeps its own: [::1]:8080 gives
    // [::1] and 8080.
    const std::size_t colon = o.listen.rfind(':');
    long long port = 0;
    if (colon == std::string::npos || !ToInt(o.listen.substr(colon + 1), &port, 0, 65535))
        return Usage("--listen wants HOST:PORT, not " + o.listen);
    const std::string game = FindGame(o.game);
    // With --verifiers 0 this process plays no runs, so a missing game program is no obstacle.
    if (game.empty() && o.verifiers != 0) {
        std::fprintf(stderr, "pelmark-scores: cannot find the game's program %s (--game)\n",
                     o.game.empty() ? kVerifier : o.game.c_str());
        return 1;
    }
    if (!OpenDatabase(o.database)) return 1;

    // The order of these locals matters: pool and handler refer to metrics, and handler refers to
    // connections and pool. Locals are destroyed in reverse order, so each goes before what it
    // refers to.
    Metrics metrics;
    // hardware_concurrency may return 0 when the number is not known; one worker is then the
    // least.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    VerifierPool pool(PoolConfig(o, static_cast<int>(cores), game), metrics);
    ApiConfig api;
    api.allowOrigins = o.origins;
    api.addressPerMinute = o.rateAddress;
    api.playerPerMinute = o.ratePlayer;
    api.challengeHours = static_cast<int>(o.challengeHours);
    ConnectionPool connections(o.database);
    Api handler(
        api, [&connections]() -> Connection& { return connections.Mine(); }, metrics,
        [&pool] { pool.Wake(); });

    HttpConfig http;
    http.host = o.listen.substr(0, colon);
    // The brackets belong to the HOST:PORT notation, not to the address, and make_address in
    // Listen wants it bare: [::1] becomes ::1.
    if (http.host.starts_with("[") && http.host.ends_with("]"))
        http.host = http.host.substr(1, http.host.size() - 2);
    http.port = static_cast<unsigned short>(port);
    http.threads = static_cast<int>(o.threads);
    http.maxConnections = static_cast<int>(o.maxConnections);
    http.logRequests = !o.quiet;
    http.headerSeconds = static_cast<int>(o.headerTimeout);
    http.idleSeconds = static_cast<int>(o.idleTimeout);
    HttpServer server(http, [&handler](const Request& r) { return handler.Handle(r); });
    unsigned short bound = 0;
    try {
        bound = server.Listen();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelmark-scores: cannot listen on %s: %s\n", o.listen.c_str(), e.what());
        return 1;
    }
    std::printf("pelmark-scores: listening on http://%s:%u/\n", http.host.c_str(), bound);
    // stdout is buffered in full when it goes to a pipe or a file. Without the flush, a program
    // waiting to read the port chosen for port 0 would see nothing while the server runs.
    std::fflush(stdout);
    // Workers start once the port is bound, so a failed Listen returns before any run is claimed.
    pool.Start();
    server.Run();
    std::fprintf(stderr, "pelmark-scores: stopping: runs being verified go back to the queue\n");
    // Comes after Run has returned, so requests answered during the stop can still wake the pool.
    pool.Stop();
    return 0;
}

int Verify(const ServerOptions& o) {
    // Only an explicit 0 is refused; -1 means the option was not given and leads to one worker per
    // core.
    if (o.verifiers == 0) return Usage("verify needs at least one verifier");
    const std::string game = FindGame(o.game);
    if (game.empty()) {
        std::fprintf(stderr, "pelmark-scores: cannot find the game's program %s (--game)\n",
                     o.game.empty() ? kVerifier : o.game.c_str());
        return 1;
    }
    if (!OpenDatabase(o.database)) return 1;
    // SIGTERM and SIGINT are waited for here, not delivered to a worker.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Must come before pool.Start(): new threads inherit the mask. A worker started earlier could
    // be given the signal, whose default action ends the process without pool.Stop().
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    Metrics metrics;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    VerifierPool pool(PoolConfig(o, static_cast<int>(cores), game), metrics);
    pool.Start();
    std::printf("pelmark-scores: verifying\n");
    std::fflush(stdout);
    int sig = 0;
    // Blocks until one of the two signals arrives; one that came since the mask was set is still
    // pending and is taken at once.
    sigwait(&set, &sig);
    std::fprintf(stderr, "pelmark-scores: stopping: runs being verified go back to the queue\n");
    pool.Stop();
    return 0;
}

// Reads --name/--key/--challenge/--wait among a client command's arguments; the rest stay positional.
struct ClientArgs {
    // In the order given, so Client reads the URL at index 0 and the name or file at index 1,
    // after checking the count.
    std::vector<std::string> positional;
    std::string name, key, challenge;
    bool wait = false;
};
// Options and positional arguments may be mixed in any order. The command is not known here, so
// Client checks which of them it needs.
std::string ParseClient(const std::vector<std::string>& args, ClientArgs* c) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--wait") {
            c->wait = true;
        } else if (a == "--name" || a == "--key" || a == "--challenge") {
            // The next argument is taken whatever it looks like, so a key or token that starts
            // with dashes can be passed.
            if (i + 1 >= args.size()) return a + " needs a value";
            (a == "--name" ? c->name : a == "--key" ? c->key : c->challenge) = args[++i];
        } else if (a.starts_with("--")) {
            return "unknown option " + a;
        } else {
            c->positional.push_back(a);
        }
    }
    return {};
}

// The reason in a board's refusal, or its body.
std::string ErrorOf(const HttpReply& r) {
    std::string why;
    // A reply need not be the board's JSON: the server's own 503 for too many connections has an
    // empty body, and a proxy may send a page. Such a body is shown as it is, cut to 300 bytes.
    const auto o = json::ParseObject(r.body, &why);
    if (o) {
        const auto e = o->strings.find("error");
        if (e != o->strings.end()) return e->second;
    }
    return r.body.substr(0, 300);
}

// Results go to stdout as the board sent them and refusals to stderr, so a script can read the
// output. Each command checks for the one status that means success: 201 for player and challenge,
// 202 for submit.
int Client(const std::string& command, const std::vector<std::string>& args) {
    ClientArgs c;
    if (const std::string e = ParseClient(args, &c); !e.empty()) return Usage(e);
    try {
        if (command == "player") {
            if (c.positional.size() != 2) return Usage("player wants URL NAME");
            const HttpReply r = HttpCall(c.positional[0], "POST", "/api/players",
                                         "{\"name\": " + json::Quote(c.positional[1]) + "}");
            if (r.status != 201) {
                std::fprintf(stderr, "pelmark-scores: the board refused the player (%d): %s\n", r.status,
                             ErrorOf(r).c_str());
                return 1;
            }
            std::fputs(r.body.c_str(), stdout);
            return 0;
        }
        // Stands after player, which is the command that needs no key yet.
        if (c.name.empty() || c.key.empty()) return Usage(command + " needs --name and --key");
        // A fragment without braces, so that challenge can wrap it as it is and submit can add its
        // own fields. Quote escapes the values, which come straight from the command line.
        const std::string who = "\"name\": " + json::Quote(c.name) + ", \"key\": " + json::Quote(c.key);
        if (command == "challenge") {
            if (c.positional.size() != 1) return Usage("challenge wants URL");
            const HttpReply r = HttpCall(c.positional[0], "POST", "/api/challenges", "{" + who + "}");
            if (r.status != 201) {
                std::fprintf(stderr, "pelmark-scores: no challenge (%d): %s\n", r.status, ErrorOf(r).c_str());
                return 1;
            }
            std::fputs(r.body.c_str(), stdout);
            return 0;
        }
        // submit
        if (c.positional.size() != 2) return Usage("submit wants URL FILE");
        if (c.challenge.empty())
            return Usage("submit needs --challenge (the challenge the replay was recorded from)");
        std::ifstream in(c.positional[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pelmark-scores: cannot read %s\n", c.positional[1].c_str());
            return 1;
        }
        std::ostringstream text;
        // Reads the whole replay into memory. An empty file gives an empty string, which is sent
        // all the same and left to the board to judge.
        text << in.rdbuf();
        const std::string body = "{" + who + ", \"challenge\": " + json::Quote(c.challenge) +
                                 ", \"replay\": " + json::Quote(text.str()) + "}";
        const HttpReply r = HttpCall(c.positional[0], "POST", "/api/runs", body);
        if (r.status != 202) {
            std::fprintf(stderr, "pelmark-scores: the board refused the run (%d): %s\n", r.status,
                         ErrorOf(r).c_str());
            return 1;
        }
        std::fputs(r.body.c_str(), stdout);
        // 202 means the run was taken in, not that it counts; without --wait that is enough for
        // status 0.
        if (!c.wait) return 0;
        std::string why;
        const auto answer = json::ParseObject(r.body, &why);
        // The run's id is looked up in others, not in strings, and its text goes into the path of
        // the status request.
        const std::string run = answer && answer->others.count("run") ? answer->others.at("run") : "";
        // 6000 rounds with a pause of 100 ms make 600 seconds, the 10 minutes of the message; the
        // time of the calls comes on top.
        for (int i = 0; i < 6000 && !run.empty(); ++i) {
            const HttpReply s = HttpCall(c.positional[0], "GET", "/api/runs/" + run, "");
            const auto o = json::ParseObject(s.body, &why);
            const std::string status = o && o->strings.count("status") ? o->strings.at("status") : "";
            // Whatever is not "pending" ends the wait, including a reply without a status, which
            // reads as "". It is printed, and any status but "verified" gives exit status 1.
            if (status != "pending") {
                std::fputs(s.body.c_str(), stdout);
                return status == "verified" ? 0 : 1;
            }
            usleep(100000);
        }
        std::fprintf(stderr, "pelmark-scores: no verdict for run %s within 10 minutes\n", run.c_str());
        return 1;
    } catch (const std::exception& e) {
        // An exception from any of the calls, in the waiting loop too, ends the command with
        // status 1.
        std::fprintf(stderr, "pelmark-scores: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("a command is needed");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("pelmark-scores %s (database schema %d)\n", PELMARK_VERSION, SchemaVersion());
        return 0;
    }
    // A write to a socket or pipe whose other end is gone then returns an error instead of ending
    // the process. It is set before any command opens a connection.
    signal(SIGPIPE, SIG_IGN);
    if (command == "serve" || command == "verify") {
        ServerOptions o;
        if (const std::string e = ParseServer(args, &o); !e.empty()) return Usage(e);
        // Both commands share one parser, so verify also accepts options such as --listen, for
        // which it has no use.
        return command == "serve" ? Serve(o) : Verify(o);
    }
    if (command == "submit" || command == "player" || command == "challenge") return Client(command, args);
    return Usage("unknown command " + command);
}
