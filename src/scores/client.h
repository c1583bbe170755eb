#pragma once
// The board's own client, for `pelmark-scores submit` and friends: plain HTTP to a board (a board
// behind TLS is reached through its front, on the same machine or a tunnel).
#include <string>

namespace scores {

struct HttpReply {
    int status = 0;
    std::string body;
};

// `url` is http://HOST[:PORT][/PREFIX]; `path` is added to it. Throws std::runtime_error with the
// reason when the board cannot be reached.
HttpReply HttpCall(const std::string& url, const std::string& method, const std::string& path,
                   const std::string& body, int timeoutSeconds = 30);

}  // namespace scores
