/*
 * Turns one blocking libcurl request into a Reply, and reads the flat JSON objects that come back.
 * Call gives libcurl a Transfer on its own stack; Collect fills it as data arrives and Progress
 * watches its stop flag. However the transfer ends, the outcome is in the Reply: a non-zero status
 * with a body, or status 0 with an error text, which is what ReasonOf relies on. StartHttp has to
 * run before the first Call.
 */
#include "main/board_http.h"

#include <curl/curl.h>

#include <cstdint>

#include "platform/harness/json_text.h"
#include "platform/harness/replay.h"

namespace board {
namespace {

struct Transfer {
    std::string body;
    bool tooLong = false;
    const std::atomic<bool>* stop = nullptr;
};

// Returning any count other than `n` makes libcurl fail the transfer, so the size check comes
// before the append and the body never grows past kMaxAnswer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > kMaxAnswer) {
        t->tooLong = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, n);
    return n;
}

// A non-zero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which Call
// reports as the game being closed.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const Transfer*>(user);
    return t->stop != nullptr && t->stop->load() ? 1 : 0;
}

}  // namespace

void StartHttp() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

Reply Call(const std::string& address, const char* method, const std::string& path, const std::string& body,
           long timeoutMs, const std::atomic<bool>* stop) {
    Reply reply;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        reply.error = "no HTTP client";
        return reply;
    }
    Transfer transfer;
    transfer.stop = stop;
    const std::string url = address + path;
    const std::string agent = std::string("pelmark/") + platform::GameVersion();
    // It starts empty so that the end of Call can tell whether libcurl wrote a message here or
    // only the general text for the code is available.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // called from the game's own threads
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function only when NOPROGRESS is 0; without this line `stop`
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (std::string_view(method) == "POST") {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps this pointer without copying, so `body` must stay alive until the transfer
        // has ended.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    // An HTTP error such as 404 also arrives as CURLE_OK, with its status and body. The tooLong
    // test goes before the other failures because libcurl itself reports only a write error for
    // it.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        reply.body = std::move(transfer.body);
    } else if (transfer.tooLong) {
        reply.error = "the board's answer was longer than it may be";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        reply.error = "the game was closed";
    } else {
        reply.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

std::optional<std::string> BoardAddress(std::string_view text, std::string* why) {
    std::string address(text);
    while (address.ends_with("/")) address.pop_back();
    const bool scheme = address.starts_with("http://") || address.starts_with("https://");
    const std::size_t hostAt = address.find("//") + 2;
    if (!scheme || address.size() <= hostAt) {
        *why = "a board's address is http://HOST[:PORT][/PATH] or https://...";
        return std::nullopt;
    }
    if (address.size() > 2000) {
        *why = "a board's address is at most 2000 bytes";
        return std::nullopt;
    }
    for (const char c : address) {
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and be refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            *why = "a board's address has no space or control character";
            return std::nullopt;
        }
    }
    return address;
}

std::optional<std::map<std::string, std::string>> ReadObject(std::string_view text) {
    std::string error;
    std::optional<platform::json::Object> object = platform::json::ParseObject(text, &error);
    if (!object) return std::nullopt;
    std::map<std::string, std::string> members = std::move(object->others);
    // merge moves over only the names not yet in `members`, so a name present in both maps keeps
    // its value from `others`.
    members.merge(object->strings);
    return members;
}

std::string Quote(std::string_view text) {
    return platform::json::Quote(text);
}

std::string ReasonOf(const Reply& reply) {
    if (reply.status == 0) return reply.error;
    if (const auto object = ReadObject(reply.body)) {
        // An empty or absent error text falls through to the bare status number.
        if (const auto e = object->find("error"); e != object->end() && !e->second.empty()) return e->second;
    }
    return "the board answered " + std::to_string(reply.status);
}

}  // namespace board
