#pragma once
// The board's HTTP/1.1 server on Boost.Beast: asynchronous connections (a slow client holds no
// thread), a body limit, a time limit on the header, the body and an idle keep-alive connection, a
// cap on connections, and a graceful stop: the listener closes, idle connections close, requests in
// progress are answered (with "Connection: close"), then Run() returns. One log line per request:
// its method, path, status, size and time; never a body (keys and tokens travel in bodies only),
// never the peer's address.
#include <functional>
#include <memory>
#include <string>

#include "scores/api.h"

namespace scores {

struct HttpConfig {
    std::string host = "127.0.0.1";
    unsigned short port = 8080;
    int threads = 4;
    int maxConnections = 1024;
    std::size_t bodyLimit = 1 << 20;
    int headerSeconds = 10;
    int bodySeconds = 30;
    int idleSeconds = 30;
    bool logRequests = true;
};

class HttpServer {
  public:
    HttpServer(HttpConfig config, std::function<Response(const Request&)> handler);
    ~HttpServer();
    // Binds (throws with the reason when it cannot); the port really bound (0 asks for any).
    unsigned short Listen();
    // Serves until Stop() or SIGTERM/SIGINT, then returns once the requests in progress are answered.
    void Run();
    void Stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace scores
