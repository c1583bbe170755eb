/*
 * Answers the score board's HTTP requests: sign-up, challenges, submitted runs, the ranking as
 * JSON or HTML, and metrics text. Handle() splits the target, picks a route and turns database
 * failures into a 503. A player signs up for a key, trades it for a challenge with a seed, then
 * posts a replay made from that seed; the run is stored as pending and `runSubmitted_` is called.
 * Threads share the counters, the two rate limiters and one cached board snapshot, while each
 * request works through its own Store on the calling thread's connection.
 */
#include "scores/api.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "platform/harness/replay.h"
#include "scores/json.h"
#include "scores/names.h"
#include "scores/secrets.h"

namespace scores {
namespace {

using json::Quote;

// `body` must already be JSON text: it is neither checked nor escaped here. The content type stays
// at Response's default, application/json.
Response Json(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body) + "\n";
    return r;
}
// Reasons can carry messages from the JSON or replay parser, so the text is quoted as a JSON
// string rather than pasted in.
Response Error(int status, const std::string& reason) {
    return Json(status, "{\"error\": " + Quote(reason) + "}");
}

// Whole seconds in UTC: the division drops the milliseconds, so 61250 gives 1970-01-01T00:01:01Z.
std::string Iso8601(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // gmtime_r fills our own `tm`; plain gmtime may hand every server thread the same static
    // buffer.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Accepts a decimal number only if it fills the whole text: "-5" passes, while "", "+5", " 5" and
// "12x" fail, as does a value too large for 64 bits. After "12x" `*out` already holds 12, so
// callers must not use it when the result is false.
bool ParseInt(std::string_view text, std::int64_t* out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Decodes percent escapes and turns '+' into a space. A broken escape gives an empty string with
// `*ok` false, which tells it apart from an input that was empty.
std::string UrlDecode(std::string_view s, bool* ok) {
    std::string out;
    *ok = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            unsigned v = 0;
            // Both hex digits must exist: "%4" has size 2, so at i = 0 the test 2 >= 2 refuses it
            // before from_chars could read past the end.
            if (i + 2 >= s.size()) {
                *ok = false;
                return {};
            }
            const auto [end, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
            // from_chars stops quietly at the first character that is no hex digit, so "%4g" would
            // pass as 4 without the check on `end`.
            if (ec != std::errc() || end != s.data() + i + 3) {
                *ok = false;
                return {};
            }
            out += static_cast<char>(v);
            // Skips the two digits; the loop's own ++i steps over the '%'.
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits "a=1&b=2" at each '&' and then at the first '=', so a value may itself contain '='. A key
// without '=' gets an empty value, and when a key is repeated the last one wins.
std::map<std::string, std::string> QueryOf(std::string_view query) {
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        const std::size_t eq = part.find('=');
        bool ok = true;
        const std::string key = UrlDecode(part.substr(0, eq), &ok);
        const std::string value = eq == std::string_view::npos ? "" : UrlDecode(part.substr(eq + 1), &ok);
        if (ok) out[key] = value;
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

// Escapes for both element text and quoted attributes. The loop reads the input and writes
// elsewhere, so the '&' of an entity it has just added is not escaped a second time.
std::string HtmlEscape(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The time a game's passes take at 60 a second, as the board shows it: 61.25 s.
std::string Seconds(std::int64_t passes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", static_cast<double>(passes) / 60.0);
    return buf;
}

// The player a request names, if its key is right.
struct Auth {
    // Set only when the name and key matched; callers must test this one.
    std::optional<PlayerRow> player;
    // Meaningful only while `player` is empty: otherwise it is a default Response, whose status is
    // 200.
    Response refusal;
};
Auth Authenticate(const json::Object& body, Store& store) {
    Auth a;
    const auto name = body.strings.find("name");
    const auto key = body.strings.find("key");
    if (name == body.strings.end() || key == body.strings.end()) {
        a.refusal = Error(400, "name and key are needed (strings)");
        return a;
    }
    std::string why;
    const std::optional<Name> checked = CheckName(name->second, &why);
    std::optional<PlayerRow> player;
    // Looked up by the checked name's `key`, the form Players() stores for comparing names, not by
    // the text as it was sent.
    if (checked) player = store.FindPlayer(checked->key);
    // The hash is compared even for an unknown name, so the answer's time says nothing about names.
    const std::string given = Sha256Hex(key->second);
    // `player` has to stand last: put first, && would skip the comparison for an unknown name. It
    // is still needed, since without it a match alone would let a missing player through.
    const bool right = SameHash(given, player ? player->keyHash : std::string(given.size(), '0')) && player;
    if (!right) {
        a.refusal = Error(401, "wrong name or key");
        return a;
    }
    a.player = player;
    return a;
}

}  // namespace

// Wall-clock milliseconds since 1970, not a steady clock: the values are stored in the database
// and compared there with times from other processes and earlier starts.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Keeps the buckets cumulative, as a Prometheus histogram needs: 0.3 s adds one to every bound
// from 0.5 up and none to 0.05, 0.1 and 0.25. A run of 200 s fits no bound and shows only in
// `verifications`, which MetricsText() prints as +Inf.
void Metrics::Verified(double seconds) {
    verifications += 1;
    verifyMicros += static_cast<std::uint64_t>(seconds * 1e6);
    for (std::size_t i = 0; i < std::size(kBuckets); ++i)
        if (seconds <= kBuckets[i]) verifyBuckets[i] += 1;
}

// A token bucket for each `who`: it starts full with perMinute_ tokens, a call takes one, and time
// refills it evenly. At 60 a minute a token returns every 1000 ms. The mutex covers the whole
// call, because the map and the bucket in it are both changed.
bool RateLimiter::Allow(const std::string& who, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // The sweep visits every bucket while holding the lock, so it waits until the map is large.
    if (buckets_.size() > 100000) {
        // Forget the buckets that have filled up again: they would allow a whole burst anyway.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            if (it->second.tokens + (nowMs - it->second.last) * perMinute_ / 60000.0 >= perMinute_)
                it = buckets_.erase(it);
            else
                ++it;
        }
    }
    // An existing bucket is left as it is; only a new caller gets the full one.
    auto [it, fresh] = buckets_.try_emplace(who, Bucket{perMinute_, nowMs});
    Bucket& b = it->second;
    // Fractions are kept, so frequent calls lose no refill. At 60 a minute, an empty bucket holds
    // 0.4 after 400 ms and refuses, then reaches 1.0 after 600 ms more and allows. The min stops a
    // long idle time from saving up more than one burst.
    b.tokens = std::min(perMinute_, b.tokens + static_cast<double>(nowMs - b.last) * perMinute_ / 60000.0);
    b.last = nowMs;
    // A refused call takes no token, so retrying does not push the next allowed call further away.
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

// The limiters read `config_`, not `config`, which has been moved from by then. That works because
// `config_` is declared before them in the class; keep that order. `metrics` is held by reference
// and must outlive the Api.
Api::Api(ApiConfig config, std::function<Connection&()> connection, Metrics& metrics,
         std::function<void()> runSubmitted)
    : config_(std::move(config)),
      connection_(std::move(connection)),
      metrics_(metrics),
      runSubmitted_(std::move(runSubmitted)),
      byAddress_(config_.addressPerMinute),
      byPlayer_(config_.playerPerMinute) {}

// Returns the shared snapshot, or reads a new one when it is a second old or a run was verified in
// this process. The view is const and reference-counted, so a request can go on reading its copy
// while another thread replaces `board_`.
std::shared_ptr<const Api::BoardView> Api::Board(Store& store) {
    const std::int64_t now = NowMs();
    // Read before the rows: if a run is verified during the query, the stored number is already
    // behind and the next call reads again. Loaded afterwards, it could mark old rows as current.
    const std::uint64_t generation = metrics_.boardGeneration.load();
    {
        std::lock_guard lock(boardMutex_);
        // A second old at most: other processes' verifiers are seen within that.
        if (board_ && now - board_->at < 1000 && board_->generation == generation) return board_;
    }
    // Built without the lock, so a slow query does not hold up threads that find a fresh view. Two
    // threads may both build one; the last to finish is kept.
    auto view = std::make_shared<BoardView>();
    view->at = now;
    view->generation = generation;
    view->rows = store.Board();
    // Ranks count from 1 in the order the store returns the rows. A run that is not among the rows
    // has no entry.
    for (std::size_t i = 0; i < view->rows.size(); ++i)
        view->rank[view->rows[i].run] = static_cast<int>(i) + 1;
    std::lock_guard lock(boardMutex_);
    board_ = view;
    return view;
}

Response Api::Handle(const Request& request) {
    metrics_.requests += 1;
    const std::size_t q = request.target.find('?');
    // With no '?', `q` is npos and substr takes the whole target.
    const std::string path = request.target.substr(0, q);
    const std::string query = q == std::string::npos ? "" : request.target.substr(q + 1);

    Response response;
    // An origin must equal a configured one exactly; a request without an Origin header is never
    // `allowed`, but is still answered.
    bool allowed = false;
    for (const std::string& o : config_.allowOrigins)
        allowed |= !request.origin.empty() && o == request.origin;

    // A browser's CORS preflight is answered here without touching the database. It has no body,
    // so the content type is cleared.
    if (request.method == "OPTIONS" && path.starts_with("/api/")) {
        response.status = allowed ? 204 : 403;
        response.contentType.clear();
        if (allowed) {
            response.headers = {{"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
                                {"Access-Control-Allow-Headers", "Content-Type"},
                                {"Access-Control-Max-Age", "86400"}};
        }
    } else {
        try {
            // Inside the try, so a DatabaseError thrown while getting the connection also ends as
            // a 503.
            Store store(connection_());
            const bool get = request.method == "GET" || request.method == "HEAD";
            const bool post = request.method == "POST";
            // An empty result means the method fits and the route may go on; otherwise it holds
            // the 405.
            const auto methodIs = [&](bool ok) {
                return ok ? std::optional<Response>() : Error(405, "method not allowed");
            };
            // Every branch below must fill `r`, since it is dereferenced without a test after the
            // chain.
            std::optional<Response> r;
            if (path == "/api/players") {
                r = methodIs(post);
                if (!r) r = Players(request, store);
            } else if (path == "/api/challenges") {
                r = methodIs(post);
                if (!r) r = Challenges(request, store);
            } else if (path == "/api/runs") {
                r = methodIs(post);
                if (!r) r = Runs(request, store);
            } else if (path.starts_with("/api/runs/")) {
                r = methodIs(get);
                if (!r) {
                    // "/api/runs/" is 10 characters and "/replay" is 7, so "/api/runs/42/replay"
                    // leaves "42/replay" and then "42".
                    std::string rest = path.substr(10);
                    const bool replay = rest.ends_with("/replay");
                    if (replay) rest.resize(rest.size() - 7);
                    std::int64_t id = 0;
                    // Anything but a whole positive number, such as "42x" or "0", is answered like
                    // a run that does not exist.
                    if (!ParseInt(rest, &id) || id <= 0) {
                        r = Error(404, "no such run");
                    } else if (replay) {
                        const auto text = store.Replay(id);
                        if (!text) {
                            r = Error(404, "no such run");
                        } else {
                            r = Response{200, "text/plain; charset=utf-8", *text, {}};
                        }
                    } else {
                        const auto run = store.GetRun(id);
                        r = run ? RunJson(store, *run) : Error(404, "no such run");
                    }
                }
            } else if (path == "/api/board") {
                r = methodIs(get);
                if (!r) r = BoardJson(query, store);
            } else if (path.starts_with("/api/players/") && path.ends_with("/runs")) {
                r = methodIs(get);
                if (!r) {
                    bool ok = true;
                    // Cuts off the 13 characters of "/api/players/" and the 5 of "/runs":
                    // "/api/players/Ann/runs" has 21, leaving the 3 of "Ann".
                    const std::string raw = UrlDecode(path.substr(13, path.size() - 13 - 5), &ok);
                    std::string why;
                    const auto name = ok ? CheckName(raw, &why) : std::nullopt;
                    const auto player = name ? store.FindPlayer(name->key) : std::nullopt;
                    if (!player) {
                        r = Error(404, "no such player");
                    } else {
                        // One view serves the whole list, so the ranks of a player's runs agree
                        // with each other.
                        const auto view = Board(store);
                        std::string body = "{\"runs\": [";
                        bool first = true;
                        for (const RunRow& run : store.PlayerRuns(player->id, 100)) {
                            body += (first ? "" : ", ") + RunText(run, *view);
                            first = false;
                        }
                        r = Json(200, body + "]}");
                    }
                }
            } else if (path == "/") {
                r = methodIs(get);
                if (!r) r = BoardHtml(store);
            } else if (path == "/healthz") {
                r = methodIs(get);
                if (!r) {
                    // The result is dropped: the query is there to throw when the database does
                    // not answer, which makes this check a 503.
                    store.Counts();
                    r = Response{200, "text/plain; charset=utf-8", "ok\n", {}};
                }
            } else if (path == "/metrics") {
                r = methodIs(get);
                if (!r) r = MetricsText(store);
            } else {
                r = Error(404, "not found");
            }
            response = std::move(*r);
        } catch (const DatabaseError& e) {
            // The details go to the log; the client gets only a general sentence.
            std::fprintf(stderr, "pelmark-scores: database: %s\n", e.what());
            response = Error(503, "the board's database is not answering");
        }
    }
    // Added after routing so that errors carry the headers too; without them a browser hides the
    // answer from the page's script. Vary keeps a cache from giving one origin's answer to
    // another.
    if (allowed) {
        response.headers.emplace_back("Access-Control-Allow-Origin", request.origin);
        response.headers.emplace_back("Vary", "Origin");
    }
    return response;
}

// Signs up a new name. Only the address can be limited here, as there is no player yet, and that
// is done before the body is parsed.
Response Api::Players(const Request& r, Store& store) {
    const std::int64_t now = NowMs();
    if (!byAddress_.Allow(r.address, now)) {
        metrics_.limited += 1;
        return Error(429, "too many requests from this address: try again in a minute");
    }
    std::string why;
    const auto body = json::ParseObject(r.body, &why);
    if (!body) return Error(400, why);
    const auto raw = body->strings.find("name");
    if (raw == body->strings.end()) return Error(400, "name is needed (a string)");
    const auto name = CheckName(raw->second, &why);
    if (!name) return Error(400, why);
    // This answer is the only place the key appears in clear; the database gets its hash, so a
    // lost key cannot be read back.
    const std::string key = RandomToken(32);
    if (!store.CreatePlayer(name->shown, name->key, Sha256Hex(key), now))
        return Error(409, "the name is taken");
    return Json(201, "{\"name\": " + Quote(name->shown) + ", \"key\": " + Quote(key) + "}");
}

// What a player's call passes first: the address's rate, a JSON object, the player's name and key,
// the player's rate. The refusal, or nothing with `body` and `player` filled in.
std::optional<Response> Api::AdmitPlayer(const Request& r, Store& store, std::int64_t now,
                                         std::optional<json::Object>* body,
                                         std::optional<PlayerRow>* player) {
    // The cheapest check comes first: a limited address costs neither parsing nor a query. `now`
    // comes from the caller, so the limits and the times it stores use one clock reading.
    if (!byAddress_.Allow(r.address, now)) {
        metrics_.limited += 1;
        return Error(429, "too many requests from this address: try again in a minute");
    }
    std::string why;
    *body = json::ParseObject(r.body, &why);
    if (!*body) return Error(400, why);
    Auth auth = Authenticate(**body, store);
    if (!auth.player) return auth.refusal;
    // Charged only after the key proved right, so calls with a wrong key use up the address's
    // tokens and not the named player's.
    if (!byPlayer_.Allow(std::to_string(auth.player->id), now)) {
        metrics_.limited += 1;
        return Error(429, "too many requests for this player: try again in a minute");
    }
    *player = std::move(auth.player);
    return std::nullopt;
}

// Hands out a random token and seed for one session. Runs() later finds the challenge by the
// token's hash, which is all that is stored of it.
Response Api::Challenges(const Request& r, Store& store) {
    const std::int64_t now = NowMs();
    std::optional<json::Object> body;
    std::optional<PlayerRow> player;
    if (auto refused = AdmitPlayer(r, store, now, &body, &player)) return *refused;
    const Auth auth{player, {}};
    const std::string token = RandomToken(32);
    const std::uint32_t seed = RandomSeed();
    // The 64-bit factor matters: in plain int the product would overflow from 597 hours on. The
    // default of 3 hours adds 10800000 ms.
    const std::int64_t expires = now + std::int64_t{config_.challengeHours} * 3600000;
    store.CreateChallenge(Sha256Hex(token), auth.player->id, seed, now, expires);
    return Json(201, "{\"challenge\": " + Quote(token) + ", \"seed\": " + std::to_string(seed) +
                         ", \"expires\": " + Quote(Iso8601(expires)) + "}");
}

// Checks a submitted replay from cheap to costly: rates and key, format, repeats, challenge,
// playing time, then storage. Nothing is played here; a new run is answered 202 with status
// pending.
Response Api::Runs(const Request& r, Store& store) {
    const std::int64_t now = NowMs();
    std::optional<json::Object> body;
    std::optional<PlayerRow> player;
    if (auto refused = AdmitPlayer(r, store, now, &body, &player)) return *refused;
    const Auth auth{player, {}};
    const auto challenge = body->strings.find("challenge");
    const auto replay = body->strings.find("replay");
    if (challenge == body->strings.end()) return Error(400, "challenge is needed (a string)");
    if (replay == body->strings.end()) return Error(400, "replay is needed (a string)");

    // The game's own reader decides what a replay is.
    const platform::detail::ReplayParse parse = platform::detail::ParseReplay(replay->second);
    if (!parse.ok)
        return Error(400,
                     "the replay is refused: line " + std::to_string(parse.errorLine) + ": " + parse.error);

    // The same replay again: the first run's answer.
    const std::string replayHash = Sha256Hex(replay->second);
    std::int64_t owner = 0;
    // Reads the run again to report its present status, which may already be past pending.
    const auto answer = [&](std::int64_t id) {
        const auto run = store.GetRun(id);
        return Json(202, "{\"run\": " + std::to_string(id) +
                             ", \"status\": " + Quote(run ? run->status : "pending") + "}");
    };
    // Looked up before the challenge is judged, so a client that lost the answer can send the same
    // replay again and get its run's number, even after the challenge expired.
    if (const auto existing = store.RunByReplay(replayHash, &owner)) {
        if (owner != auth.player->id) return Error(400, "this replay is another player's run");
        return answer(*existing);
    }
    const std::string challengeHash = Sha256Hex(challenge->second);
    const auto c = store.FindChallenge(challengeHash);
    if (!c) return Error(400, "unknown challenge");
    if (c->playerId != auth.player->id) return Error(400, "the challenge is another player's");
    if (now > c->expires) return Error(400, "the challenge expired");
    // The seed ties the replay to this challenge: a game recorded from any other seed is refused.
    if (parse.seed != c->seed) {
        return Error(400, "the replay's seed " + std::to_string(parse.seed) + " is not the challenge's " +
                              std::to_string(c->seed));
    }
    // No game runs faster than its passes at 60 a second.
    const std::int64_t needMs = parse.passes * 1000 / 60;
    if (now - c->issued < needMs) {
        // Seconds() takes passes, so the challenge's age is turned into them: 30000 ms is 1800
        // passes, shown as 30.00 s.
        return Error(400, "submitted too soon: the replay's " + std::to_string(parse.passes) +
                              " passes take " + Seconds(parse.passes) + " to play, and the challenge is " +
                              Seconds((now - c->issued) * 60 / 1000) + " old");
    }
    const Store::Submitted s =
        store.SubmitRun(auth.player->id, challengeHash, replayHash, replay->second, parse.passes, now);
    if (!s.fresh) {
        if (s.challengeTaken)
            return Error(400, "the challenge was used already, by a run this replay does not continue");
        // The replay was not there at the first lookup, so another request may have stored it
        // since. If it was this player's, the answer is the same as for any repeat.
        if (const auto existing = store.RunByReplay(replayHash, &owner); existing && owner == auth.player->id)
            return answer(*existing);
        return Error(400, "this replay is another player's run");
    }
    // Called only for a newly stored run, after SubmitRun has returned. The callback is optional,
    // and calling an empty std::function would throw.
    if (runSubmitted_) runSubmitted_();
    return Json(202, "{\"run\": " + std::to_string(s.run) + ", \"status\": \"pending\"}");
}

// One run as a JSON object, shared by the single-run answer and a player's list. Optional fields
// are left out rather than sent as null.
std::string Api::RunText(const RunRow& run, const BoardView& board) {
    std::string out = "{\"run\": " + std::to_string(run.id) + ", \"name\": " + Quote(run.name) +
                      ", \"status\": " + Quote(run.status);
    if (!run.reason.empty()) out += ", \"reason\": " + Quote(run.reason);
    out += ", \"cleared\": " + std::to_string(run.cleared) + ", \"passes\": " + std::to_string(run.passes);
    // The rank comes from the snapshot, so a run missing from it simply has none.
    if (const auto it = board.rank.find(run.id); it != board.rank.end())
        out += ", \"rank\": " + std::to_string(it->second);
    if (run.status == "verified") {
        out += ", \"verified\": " + Quote(Iso8601(run.verified)) + ", \"games\": [";
        // `games` holds "cleared passes" pairs parted by ';': "3 3675;1 900" becomes two objects,
        // the first with cleared 3 and passes 3675. The numbers are copied in unquoted, so the
        // stored text must hold plain JSON numbers.
        std::string_view games = run.games;
        bool first = true;
        while (!games.empty()) {
            const std::size_t semi = games.find(';');
            const std::string_view g = games.substr(0, semi);
            const std::size_t sp = g.find(' ');
            if (sp != std::string_view::npos) {
                out += std::string(first ? "" : ", ") + "{\"cleared\": " + std::string(g.substr(0, sp)) +
                       ", \"passes\": " + std::string(g.substr(sp + 1)) + "}";
                // Cleared only once an object is written, so a skipped part without a space leaves
                // no stray comma.
                first = false;
            }
            if (semi == std::string_view::npos) break;
            games.remove_prefix(semi + 1);
        }
        out += "]";
    }
    return out + "}";
}

Response Api::RunJson(Store& store, const RunRow& run) {
    // The temporary shared_ptr lives until the end of this full expression, so the view stays
    // valid while RunText reads it.
    return Json(200, RunText(run, *Board(store)));
}

// A missing limit or offset keeps its default, but a bad one is refused rather than corrected:
// "limit=0", "limit=501" and "limit=" all give 400.
Response Api::BoardJson(const std::string& query, Store& store) {
    const auto q = QueryOf(query);
    std::int64_t limit = 50, offset = 0;
    if (const auto it = q.find("limit");
        it != q.end() && (!ParseInt(it->second, &limit) || limit < 1 || limit > 500))
        return Error(400, "limit: a number from 1 to 500");
    if (const auto it = q.find("offset"); it != q.end() && (!ParseInt(it->second, &offset) || offset < 0))
        return Error(400, "offset: a number from 0");
    const auto view = Board(store);
    std::string body = "{\"runs\": [";
    // offset=50 with limit=50 gives ranks 51 to 100. An offset past the last row gives an empty
    // list, not an error.
    for (std::int64_t i = offset; i < offset + limit && i < static_cast<std::int64_t>(view->rows.size());
         ++i) {
        const BoardRow& b = view->rows[static_cast<std::size_t>(i)];
        body += std::string(i > offset ? ", " : "") + "{\"rank\": " + std::to_string(i + 1) +
                ", \"name\": " + Quote(b.name) + ", \"cleared\": " + std::to_string(b.cleared) +
                ", \"passes\": " + std::to_string(b.passes) + ", \"run\": " + std::to_string(b.run) +
                ", \"verified\": " + Quote(Iso8601(b.verified)) + "}";
    }
    Response r = Json(200, body + "]}");
    r.headers.emplace_back("Cache-Control", "max-age=1");
    return r;
}

// The same snapshot as the JSON board, as a page without scripts that shows at most the first 100
// rows.
Response Api::BoardHtml(Store& store) {
    const auto view = Board(store);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Pelmark! score board</title><style>"
        "body{font-family:sans-serif;margin:0 auto;max-width:40em;padding:0.5em;background:#fff;color:#111}"
        "table{border-collapse:collapse;width:100%}th,td{padding:0.3em 0.4em;text-align:left;"
        "border-bottom:1px solid #ddd}td.n{text-align:right;font-variant-numeric:tabular-nums}"
        "h1{font-size:1.4em}</style></head><body><h1>Pelmark! score board</h1>\n"
        "<p>Every run here was played again by the board before it counted: more missions first, then the "
        "shorter time to the last one.</p>\n";
    if (view->rows.empty()) {
        page += "<p>No verified run yet.</p>\n";
    } else {
        page +=
            "<table><thead><tr><th>#</th><th>Name</th><th>Missions</th><th>Time</th></tr></thead><tbody>\n";
        for (std::size_t i = 0; i < view->rows.size() && i < 100; ++i) {
            const BoardRow& b = view->rows[i];
            // The name is the only text here that players choose, so it is escaped; the other
            // cells are formatted numbers.
            page += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td>" + HtmlEscape(b.name) +
                    "</td><td class=\"n\">" + std::to_string(b.cleared) + "</td><td class=\"n\">" +
                    Seconds(b.passes) + "</td></tr>\n";
        }
        page += "</tbody></table>\n";
    }
    page += "</body></html>\n";
    Response r{200, "text/html; charset=utf-8", std::move(page), {}};
    r.headers.emplace_back("Cache-Control", "max-age=1");
    return r;
}

// Writes the Prometheus text format. Run counts come from the database and so cover every process;
// the other numbers are this process's own.
Response Api::MetricsText(Store& store) {
    std::string out;
    std::int64_t pending = 0;
    out += "# HELP pelmark_scores_runs Runs in the database by status.\n# TYPE pelmark_scores_runs gauge\n";
    // Starting from zeros keeps each status in the output even when no run has it, so its series
    // does not vanish.
    std::map<std::string, std::int64_t> counts{{"pending", 0}, {"verified", 0}, {"refused", 0}};
    for (const auto& [status, n] : store.Counts()) counts[status] = n;
    for (const auto& [status, n] : counts) {
        out += "pelmark_scores_runs{status=\"" + status + "\"} " + std::to_string(n) + "\n";
        if (status == "pending") pending = n;
    }
    out +=
        "# HELP pelmark_scores_queue_length Runs waiting to be verified.\n# TYPE pelmark_scores_queue_length "
        "gauge\n";
    out += "pelmark_scores_queue_length " + std::to_string(pending) + "\n";
    out +=
        "# HELP pelmark_scores_verification_seconds Time to play a run again, in this process.\n"
        "# TYPE pelmark_scores_verification_seconds histogram\n";
    // Written as stored, because Verified() has already made the buckets cumulative; summing them
    // here would count runs twice.
    for (std::size_t i = 0; i < std::size(Metrics::kBuckets); ++i) {
        char le[32];
        std::snprintf(le, sizeof le, "%g", Metrics::kBuckets[i]);
        out += std::string("pelmark_scores_verification_seconds_bucket{le=\"") + le + "\"} " +
               std::to_string(metrics_.verifyBuckets[i].load()) + "\n";
    }
    // Read after the buckets, while Verified() raises this counter before them, so +Inf is never
    // below a bucket already printed.
    out += "pelmark_scores_verification_seconds_bucket{le=\"+Inf\"} " +
           std::to_string(metrics_.verifications.load()) + "\n";
    char sum[64];
    // Kept as whole microseconds in an integer atomic and turned back here: 300000 prints as
    // 0.300000.
    std::snprintf(sum, sizeof sum, "%.6f", static_cast<double>(metrics_.verifyMicros.load()) / 1e6);
    out += std::string("pelmark_scores_verification_seconds_sum ") + sum + "\n";
    out +=
        "pelmark_scores_verification_seconds_count " + std::to_string(metrics_.verifications.load()) + "\n";
    out +=
        "# HELP pelmark_scores_requests_total Requests answered by this process.\n"
        "# TYPE pelmark_scores_requests_total counter\npelmark_scores_requests_total " +
        std::to_string(metrics_.requests.load()) + "\n";
    out +=
        "# HELP pelmark_scores_rate_limited_total Requests refused with 429.\n"
        "# TYPE pelmark_scores_rate_limited_total counter\npelmark_scores_rate_limited_total " +
        std::to_string(metrics_.limited.load()) + "\n";
    return Response{200, "text/plain; version=0.0.4; charset=utf-8", std::move(out), {}};
}

}  // namespace scores
