/*
 * Serves HTTP by letting a set of threads drive one io_context, with each admitted connection run
 * as a Session on its own strand. A Session goes from Next through ReadHeader, ReadBody, Handle
 * and Write back to Next; Refuse, Linger and Close are the ways out. The sessions set and the
 * pending callback both hold a shared_ptr, so a Session outlives Close until its last callback is
 * gone. BeginStop raises the stopping flag that sessions check between requests, and the last
 * Close cancels the hard-stop timer so that Run can return. Listen has to come before Run.
 */
#include "scores/http_server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // gmtime_r fills the local tm, since several HTTP threads may stamp a line at once. The text
    // is 20 characters, so buf holds it with its NUL.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A path fit for the log: printable ASCII only, bounded.
std::string LogPath(beast::string_view target) {
    std::string out;
    // A space or a double quote becomes '?' too, so the quoted field of the log line keeps its
    // bounds: /a b"c is logged as /a?b?c.
    for (const char c : target.substr(0, 200)) out += (c > 0x20 && c < 0x7f && c != '"') ? c : '?';
    return out;
}

}  // namespace

// ioc stands before the acceptor, signals, control and hardStop because they are built on it and
// members are destroyed in reverse order. sessions is touched under sessionsMutex, from whichever
// thread; connections and stopping are atomics for the same reason.
struct HttpServer::Impl {
    HttpConfig config;
    std::function<Response(const Request&)> handler;
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    asio::signal_set signals{ioc, SIGTERM, SIGINT};
    std::atomic<int> connections{0};
    std::atomic<bool> stopping{false};
    std::mutex sessionsMutex;
    std::set<std::shared_ptr<struct Session>> sessions;
    asio::strand<asio::io_context::executor_type> control{asio::make_strand(ioc)};
    asio::steady_timer hardStop{control};
    void LastGone();

    void Accept();
    void BeginStop();
};

struct Session : std::enable_shared_from_this<Session> {
    Session(HttpServer::Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
        beast::error_code ec;
        const auto ep = stream_.socket().remote_endpoint(ec);
        // When the peer is already gone its endpoint cannot be read, and address_ stays empty.
        if (!ec) address_ = ep.address().to_string();
    }

    // Moves onto the session's strand before the stream is used. It needs a shared_ptr owner, so
    // it cannot be called from the constructor; Accept calls it after the insert, so that a stop
    // finds the session in the set.
    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Next(); });
    }

    // Closes the connection if it waits for a request (the server stops).
    void CloseIfIdle() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            // The wait for a request is cancelled; a request whose first bytes have been read already
            // is answered (its read completes with them, not with the cancellation).
            if (self->idle_) self->stream_.cancel();
        });
    }

  private:
    void Next() {
        beast::error_code ec;
        // During a stop the connection closes here unless bytes of another request are in buffer_
        // or in the socket. Such a request is still served, and Write then announces the close.
        if (server_.stopping && buffer_.size() == 0 && stream_.socket().available(ec) == 0) return Close();
        // A parser takes one message, so each request gets a new one. buffer_ is kept, as it may
        // already hold the start of a pipelined request.
        parser_.emplace();
        parser_->header_limit(16 * 1024);
        parser_->body_limit(server_.config.bodyLimit);
        if (buffer_.size() > 0) return ReadHeader();
        // Waiting for the first byte of the next request: the idle time limit.
        idle_ = true;
        stream_.expires_after(std::chrono::seconds(server_.config.idleSeconds));
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->idle_ = false;
                                    beast::error_code ignored;
                                    // Cancelled by a stop while a request had begun to come: it is read.
                                    if (ec == asio::error::operation_aborted && n == 0 &&
                                        self->stream_.socket().available(ignored) > 0)
                                        return self->ReadHeader();
                                    // A timeout or a peer that left before its first byte: there
                                    // is no request to answer.
                                    if (ec && n == 0) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        // The clock for the log starts here, after the idle wait, so a kept-alive connection's
        // pause is not counted.
        started_ = std::chrono::steady_clock::now();
        stream_.expires_after(std::chrono::seconds(server_.config.headerSeconds));
        http::async_read_header(
            stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return self->Refuse(ec);
                auto& req = self->parser_->get();
                if (beast::iequals(req[http::field::expect], "100-continue")) {
                    auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                                   req.version());
                    // The callback holds cont because async_write only refers to the message,
                    // which must live until the write ends.
                    http::async_write(self->stream_, *cont, [self, cont](beast::error_code ec2, std::size_t) {
                        if (ec2) return self->Close();
                        self->ReadBody();
                    });
                    return;
                }
                self->ReadBody();
            });
    }

    void ReadBody() {
        // Set once for the whole read, not renewed for each piece, so a body that trickles in
        // still meets the limit.
        stream_.expires_after(std::chrono::seconds(server_.config.bodySeconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->Refuse(ec);
                             self->Handle();
                         });
    }

    // A request that could not be read: answered when the client can still hear it, then closed.
    void Refuse(beast::error_code ec) {
        if (ec == http::error::body_limit) return Answer(413, "the body is larger than the limit", false);
        if (ec == http::error::header_limit) return Answer(431, "the header is too large", false);
        // Nothing is sent when time ran out, the peer ended the connection or the read was
        // cancelled; on a timeout Beast has already closed the socket.
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
            return Close();
        Answer(400, "bad HTTP request", false);
    }

    void Answer(int status, const std::string& reason, bool keepAlive) {
        // Makes Write go on to Linger instead of Next or Close, because part of the refused
        // request may still be on its way.
        linger_ = true;
        Response r;
        r.status = status;
        r.body = "{\"error\": \"" + reason + "\"}\n";
        Write(std::move(r), keepAlive, "-", "-");
    }

    void Handle() {
        auto& req = parser_->get();
        Request request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        request.body = std::move(req.body());
        request.origin = std::string(req[http::field::origin]);
        request.address = address_;
        Response r;
        try {
            // The handler runs on this HTTP thread and holds it until it returns, so
            // config.threads bounds how many requests are handled at once.
            r = server_.handler(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pelmark-scores: %s %s: %s\n", request.method.c_str(),
                         LogPath(req.target()).c_str(), e.what());
            r = Response{500, "application/json", "{\"error\": \"internal error\"}\n", {}};
        }
        if (request.method == "HEAD") r.body.clear();
        // The target is still readable after the body was moved out: the parser is replaced in
        // Next, which runs after the write.
        Write(std::move(r), req.keep_alive(), request.method, LogPath(req.target()));
    }

    void Write(Response r, bool keepAlive, const std::string& method, const std::string& path) {
        auto res =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), 11);
        res->set(http::field::server, "pelmark-scores");
        if (!r.contentType.empty()) res->set(http::field::content_type, r.contentType);
        for (const auto& [k, v] : r.headers) res->set(k, v);
        res->body() = std::move(r.body);
        // The flag is read again here, so a stop that began while the handler ran still turns the
        // answer into the connection's last.
        res->keep_alive(keepAlive && !server_.stopping);
        // Sets Content-Length from the body, so it has to follow the assignment of the body.
        res->prepare_payload();
        if (server_.config.logRequests) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
                    .count();
            std::fprintf(stderr, "%s \"%s %s\" %d %zu %.1fms\n", Stamp().c_str(), method.c_str(),
                         path.c_str(), r.status, res->body().size(), ms);
        }
        stream_.expires_after(std::chrono::seconds(server_.config.bodySeconds));
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
            if (!ec && self->linger_) return self->Linger();
            if (ec || !res->keep_alive()) return self->Close();
            self->Next();
        });
    }

    // After a refusal the client may still be sending: what it sends is read and dropped for a
    // moment, so that it reads the answer rather than a reset connection.
    void Linger() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        buffer_.clear();
        stream_.expires_after(std::chrono::seconds(3));
        // buffer_ may hold 64 KiB at most, and this asks for all of it, which is why it was
        // cleared first. Without a commit, the next read overwrites what came.
        stream_.async_read_some(buffer_.prepare(65536),
                                [self = shared_from_this()](beast::error_code e, std::size_t n) {
                                    self->lingered_ += n;
                                    // The three seconds count anew for each read, so the total is
                                    // bounded as well: 8u << 20 is 8388608 bytes.
                                    if (e || self->lingered_ > (8u << 20)) return self->Close();
                                    self->Linger();
                                });
    }

    void Close() {
        // A second call must not lower connections twice.
        if (closed_) return;
        closed_ = true;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
        server_.connections -= 1;
        bool last = false;
        {
            std::lock_guard lock(server_.sessionsMutex);
            server_.sessions.erase(shared_from_this());
            last = server_.sessions.empty();
        }
        // The lock is released before LastGone, whose posted work takes the same mutex.
        if (last && server_.stopping) server_.LastGone();
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{64 * 1024};
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string address_;
    bool idle_ = false;
    bool closed_ = false;
    bool linger_ = false;
    std::size_t lingered_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

void HttpServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (stopping || ec == asio::error::operation_aborted) return;
            // Out of descriptors, say: go on accepting the next one.
            return Accept();
        }
        // One accept is pending at a time, so this check and the increment below cannot race with
        // another accept; a Close in between can only lower the count.
        if (connections.load() >= config.maxConnections) {
            // Too many already: a short answer without waiting for the request, then closed.
            static const char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 1\r\nConnection: "
                "close\r\n\r\n";
            beast::error_code ignored;
            // Non-blocking, so a client that does not read cannot hold up the accept loop. No
            // Session is made and connections is left alone.
            socket.non_blocking(true, ignored);
            socket.write_some(asio::buffer(kBusy, sizeof kBusy - 1), ignored);
            socket.close(ignored);
        } else {
            connections += 1;
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            auto session = std::make_shared<Session>(*this, std::move(socket));
            {
                std::lock_guard lock(sessionsMutex);
                sessions.insert(session);
            }
            session->Start();
        }
        Accept();
    });
}

void HttpServer::Impl::BeginStop() {
    // A signal and a call to Stop may both arrive; the first does the work.
    if (stopping.exchange(true)) return;
    asio::post(control, [this] {
        beast::error_code ec;
        acceptor.close(ec);
        signals.cancel(ec);
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard lock(sessionsMutex);
            open.assign(sessions.begin(), sessions.end());
        }
        for (auto& s : open) s->CloseIfIdle();
        // A request that does not finish in time is not waited for.
        hardStop.expires_after(std::chrono::seconds(config.bodySeconds + 5));
        // With bodySeconds at 30 the timer fires after 35 seconds and stops the loop. A cancelled
        // wait arrives with an error and does nothing, and the loop then ends for want of work.
        hardStop.async_wait([this](beast::error_code e) {
            if (!e) ioc.stop();
        });
        if (open.empty()) hardStop.cancel();
    });
}

void HttpServer::Impl::LastGone() {
    // Posted to control, where BeginStop arms the timer. If this runs before BeginStop's part,
    // that part finds the set empty and cancels the timer itself. The set is checked again because
    // a connection may have been added meanwhile.
    asio::post(control, [this] {
        std::lock_guard lock(sessionsMutex);
        if (sessions.empty()) hardStop.cancel();
    });
}

HttpServer::HttpServer(HttpConfig config, std::function<Response(const Request&)> handler)
    : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::Listen() {
    Impl& s = *impl_;
    const tcp::endpoint ep(asio::ip::make_address(s.config.host), s.config.port);
    s.acceptor.open(ep.protocol());
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    s.acceptor.set_option(asio::socket_base::reuse_address(true));
    s.acceptor.bind(ep);
    s.acceptor.listen(asio::socket_base::max_listen_connections);
    return s.acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    Impl& s = *impl_;
    s.signals.async_wait([this](beast::error_code ec, int) {
        if (!ec) Stop();
    });
    s.Accept();
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread runs the loop too: threads = 4 makes three more.
    for (int i = 1; i < s.config.threads; ++i) threads.emplace_back([&s] { s.ioc.run(); });
    s.ioc.run();
    for (std::thread& t : threads) t.join();
    // Whatever the hard stop left open.
    std::lock_guard lock(s.sessionsMutex);
    s.sessions.clear();
}

void HttpServer::Stop() {
    // The hard-stop timer keeps the loop alive only until the last connection is gone.
    impl_->BeginStop();
}

}  // namespace scores
