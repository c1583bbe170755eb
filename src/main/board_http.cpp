#include "main/board_http.h"

#include <curl/curl.h>

#include <cstdint>

#include "platform/harness/replay.h"

namespace board {
namespace {

struct Transfer {
    std::string body;
    bool tooLong = false;
    const std::atomic<bool>* stop = nullptr;
};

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

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const Transfer*>(user);
    return t->stop != nullptr && t->stop->load() ? 1 : 0;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Reader {
    std::string_view t;
    std::size_t i = 0;

    void Space() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    }
    bool Hex4(std::uint32_t* out) {
        if (i + 4 > t.size()) return false;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = t[i++];
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        *out = v;
        return true;
    }
    // At the opening quote.
    bool String(std::string* out) {
        if (i >= t.size() || t[i] != '"') return false;
        ++i;
        while (i < t.size()) {
            const char c = t[i++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (i >= t.size()) return false;
            const char e = t[i++];
            switch (e) {
                case '"':
                    *out += '"';
                    break;
                case '\\':
                    *out += '\\';
                    break;
                case '/':
                    *out += '/';
                    break;
                case 'b':
                    *out += '\b';
                    break;
                case 'f':
                    *out += '\f';
                    break;
                case 'n':
                    *out += '\n';
                    break;
                case 'r':
                    *out += '\r';
                    break;
                case 't':
                    *out += '\t';
                    break;
                case 'u': {
                    std::uint32_t c1 = 0;
                    if (!Hex4(&c1)) return false;
                    if (c1 >= 0xD800 && c1 < 0xDC00) {
                        std::uint32_t c2 = 0;
                        if (i + 2 > t.size() || t[i] != '\\' || t[i + 1] != 'u') return false;
                        i += 2;
                        if (!Hex4(&c2) || c2 < 0xDC00 || c2 >= 0xE000) return false;
                        c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                    } else if (c1 >= 0xDC00 && c1 < 0xE000) {
                        return false;
                    }
                    AppendUtf8(*out, c1);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    // Any other value, as written: up to the comma or brace that ends it, nested ones skipped.
    bool Other(std::string* out) {
        const std::size_t start = i;
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                std::string skipped;
                if (!String(&skipped)) return false;
                continue;
            }
            if (c == '{' || c == '[') {
                if (++depth > 64) return false;
            } else if (c == '}' || c == ']') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++i;
        }
        if (depth != 0) return false;
        std::size_t end = i;
        while (end > start &&
               (t[end - 1] == ' ' || t[end - 1] == '\n' || t[end - 1] == '\r' || t[end - 1] == '\t'))
            --end;
        *out = std::string(t.substr(start, end - start));
        return !out->empty();
    }
};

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
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (std::string_view(method) == "POST") {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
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
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            *why = "a board's address has no space or control character";
            return std::nullopt;
        }
    }
    return address;
}

std::optional<std::map<std::string, std::string>> ReadObject(std::string_view text) {
    Reader r{text};
    std::map<std::string, std::string> members;
    r.Space();
    if (r.i >= text.size() || text[r.i] != '{') return std::nullopt;
    ++r.i;
    r.Space();
    if (r.i < text.size() && text[r.i] == '}') {
        ++r.i;
    } else {
        for (;;) {
            r.Space();
            std::string name, value;
            if (!r.String(&name)) return std::nullopt;
            r.Space();
            if (r.i >= text.size() || text[r.i] != ':') return std::nullopt;
            ++r.i;
            r.Space();
            const bool ok = r.i < text.size() && text[r.i] == '"' ? r.String(&value) : r.Other(&value);
            if (!ok) return std::nullopt;
            members[name] = std::move(value);
            r.Space();
            if (r.i < text.size() && text[r.i] == ',') {
                ++r.i;
                continue;
            }
            if (r.i < text.size() && text[r.i] == '}') {
                ++r.i;
                break;
            }
            return std::nullopt;
        }
    }
    r.Space();
    if (r.i != text.size()) return std::nullopt;
    return members;
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string ReasonOf(const Reply& reply) {
    if (reply.status == 0) return reply.error;
    if (const auto object = ReadObject(reply.body)) {
        if (const auto e = object->find("error"); e != object->end() && !e->second.empty()) return e->second;
    }
    return "the board answered " + std::to_string(reply.status);
}

}  // namespace board
