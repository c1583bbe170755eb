/*
 * Makes one blocking HTTP request to a board and returns the status and body. The URL is cut into
 * host, port and path prefix, then a fresh connection is opened, used once and closed. Failures to
 * reach the board throw, while an HTTP error status such as 429 is returned for the caller to
 * judge.
 */
#include "scores/client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

namespace scores {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

HttpReply HttpCall(const std::string& url, const std::string& method, const std::string& path,
                   const std::string& body, int timeoutSeconds) {
    if (!url.starts_with("http://"))
        throw std::runtime_error(
            "the board's URL must start with http:// (put TLS in a front such as nginx)");
    std::string rest = url.substr(7);
    const std::size_t slash = rest.find('/');
    // Trailing slashes go, because `path` brings its own: HOST:8080/scores/ with "/api/runs" asks
    // for "/scores/api/runs".
    std::string prefix = slash == std::string::npos ? "" : rest.substr(slash);
    while (prefix.ends_with("/")) prefix.pop_back();
    std::string hostPort = rest.substr(0, slash);
    std::string host = hostPort, port = "80";
    // The last colon starts the port, unless the text ends in ']': then it is a bare IPv6 literal
    // and the colon belongs to the address.
    if (const std::size_t colon = hostPort.rfind(':'); colon != std::string::npos && hostPort.back() != ']') {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    // The resolver wants an IPv6 address without brackets; the Host header keeps them through
    // `hostPort`.
    if (host.starts_with("[") && host.ends_with("]")) host = host.substr(1, host.size() - 2);
    if (host.empty()) throw std::runtime_error("no host in " + url);

    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    tcp::resolver resolver(ioc);
    const auto found = resolver.resolve(host, port, ec);
    if (ec) throw std::runtime_error("cannot find " + host + ": " + ec.message());
    stream.expires_after(std::chrono::seconds(timeoutSeconds));
    stream.connect(found, ec);
    if (ec) throw std::runtime_error("cannot connect to " + hostPort + ": " + ec.message());
    http::request<http::string_body> req(http::string_to_verb(method), prefix + path, 11);
    req.set(http::field::host, hostPort);
    req.set(http::field::user_agent, "pelmark-scores");
    if (!body.empty() || method == "POST") {
        req.set(http::field::content_type, "application/json");
        req.body() = body;
    }
    // Sets Content-Length from the body, so it must follow the body's assignment.
    req.prepare_payload();
    http::write(stream, req, ec);
    if (ec) throw std::runtime_error("cannot send to " + hostPort + ": " + ec.message());
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 << 20);
    http::read(stream, buffer, parser, ec);
    if (ec) throw std::runtime_error("no answer from " + hostPort + ": " + ec.message());
    // The answer is complete by now, so an error here is ignored.
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return HttpReply{static_cast<int>(parser.get().result_int()), parser.get().body()};
}

}  // namespace scores
