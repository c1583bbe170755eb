#pragma once
// The board's HTTP API, free of any server library: a request in, a response out. The HTTP server
// (http_server.h) calls Handle() on its threads; each thread has its own database connection.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scores/json.h"
#include "scores/store.h"

namespace scores {

struct Request {
    std::string method;
    std::string target;  // path and query
    std::string body;
    std::string origin;   // the Origin header, if any
    std::string address;  // the peer's address: rate limits only, never stored or logged
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct ApiConfig {
    std::vector<std::string> allowOrigins;  // CORS: the origins answered; none by default
    int challengeHours = 3;
    // Token buckets: this many POSTs a minute (bursts up to the same number).
    double addressPerMinute = 120;
    double playerPerMinute = 60;
    std::string version;
};

// Counters shared by the server's threads and its verifiers, for /metrics.
struct Metrics {
    std::atomic<std::uint64_t> requests{0};
    std::atomic<std::uint64_t> verifications{0};
    std::atomic<std::uint64_t> verifyMicros{0};
    std::atomic<std::uint64_t> limited{0};
    std::atomic<std::uint64_t> boardGeneration{0};  // bumped when a run here is verified
    static constexpr double kBuckets[] = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60, 120};
    std::atomic<std::uint64_t> verifyBuckets[std::size(kBuckets)] = {};
    void Verified(double seconds);
};

class RateLimiter {
  public:
    explicit RateLimiter(double perMinute) : perMinute_(perMinute) {}
    bool Allow(const std::string& who, std::int64_t nowMs);

  private:
    struct Bucket {
        double tokens;
        std::int64_t last;
    };
    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

class Api {
  public:
    // `connection` gives the calling thread's own connection.
    Api(ApiConfig config, std::function<Connection&()> connection, Metrics& metrics,
        std::function<void()> runSubmitted = {});
    Response Handle(const Request& request);

  private:
    struct BoardView {
        std::int64_t at = -1;
        std::uint64_t generation = 0;
        std::vector<BoardRow> rows;
        std::unordered_map<std::int64_t, int> rank;  // run -> rank
    };
    std::shared_ptr<const BoardView> Board(Store& store);

    Response Players(const Request& r, Store& store);
    std::optional<Response> AdmitPlayer(const Request& r, Store& store, std::int64_t now,
                                        std::optional<json::Object>* body, std::optional<PlayerRow>* player);
    Response Challenges(const Request& r, Store& store);
    Response Runs(const Request& r, Store& store);
    Response RunJson(Store& store, const RunRow& run);
    std::string RunText(const RunRow& run, const BoardView& board);
    Response BoardJson(const std::string& query, Store& store);
    Response BoardHtml(Store& store);
    Response MetricsText(Store& store);

    ApiConfig config_;
    std::function<Connection&()> connection_;
    Metrics& metrics_;
    std::function<void()> runSubmitted_;
    RateLimiter byAddress_, byPlayer_;
    std::mutex boardMutex_;
    std::shared_ptr<const BoardView> board_;
};

std::int64_t NowMs();

}  // namespace scores
