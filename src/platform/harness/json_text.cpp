/*
 * Parses one JSON object into maps of member texts and writes text as quoted JSON strings.
 * ParseObject walks the top-level members itself and leaves names and values to a Reader, whose
 * Value calls itself for nested containers and hands them back as unparsed source text. The
 * Reader's methods share a byte position and an error message; a failure sets the message and its
 * false return is passed straight up, which ends the parse. Member names inside nested objects are
 * checked as strings and then dropped.
 */
#include "platform/harness/json_text.h"

#include <cstdio>

namespace platform::json {

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // fall into the control character branch below.
        const auto c = static_cast<unsigned char>(ch);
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
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

namespace {

// ParseObject reads its members' values at depth 1, so a container at depth 16 passes if it is
// empty, but an element inside it would be at 17 and is refused. This bounds the recursion of
// Value.
constexpr int kMaxDepth = 16;

// A cursor that moves forward only, over text it does not own: the characters must outlive the
// Reader. After a failure the position stays where reading stopped, so parsing cannot resume from
// there.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Always returns false, so callers can write `return Fail(...)`. The first message is kept: an
    // outer level cannot overwrite the more exact inner one. The position is where reading had got
    // to, which is often just past the bad byte.
    bool Fail(const std::string& what) {
        if (error_.empty()) error_ = what + " at byte " + std::to_string(pos_);
        return false;
    }
    const std::string& error() const { return error_; }

    void Space() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    bool AtEnd() {
        Space();
        return pos_ == text_.size();
    }
    // Skips whitespace even when the answer is no, so a failed Peek or Take can still move pos_ up
    // to the next token.
    bool Peek(char c) {
        Space();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    bool Take(char c) {
        if (!Peek(c)) return false;
        ++pos_;
        return true;
    }

    // Picks one to four bytes by the size of the code. U+00E9 takes the second branch: 0xC0 | 3
    // and 0x80 | 0x29 give C3 A9. String has already joined or refused surrogates by the time it
    // calls this.
    static void Utf8(unsigned code, std::string* out) {
        if (code < 0x80) {
            *out += static_cast<char>(code);
        } else if (code < 0x800) {
            *out += static_cast<char>(0xC0 | (code >> 6));
            *out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out += static_cast<char>(0xE0 | (code >> 12));
            *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (code >> 18));
            *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Reads exactly four hex digits, pos_ being just after the 'u'. The length is tested once up
    // front, so the loop can index without checks; *out is set only on success.
    bool Hex4(unsigned* out) {
        if (pos_ + 4 > text_.size()) return Fail("short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        *out = v;
        return true;
    }

    // Appends to *out without clearing it, so callers hand in an empty string. Take skips
    // whitespace before the opening quote; from there on bytes are read singly, so spaces inside
    // the string are kept.
    bool String(std::string* out) {
        if (!Take('"')) return Fail("expected a string");
        while (true) {
            if (pos_ >= text_.size()) return Fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (pos_ >= text_.size()) return Fail("unterminated string");
            const char e = text_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    *out += e;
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
                    unsigned code = 0;
                    if (!Hex4(&code)) return false;
                    if (code >= 0xD800 && code < 0xDC00) {
                        unsigned low = 0;
                        if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                            return Fail("lone surrogate");
                        pos_ += 2;
                        if (!Hex4(&low)) return false;
                        if (low < 0xDC00 || low >= 0xE000) return Fail("lone surrogate");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code < 0xE000) {
                        return Fail("lone surrogate");
                    }
                    Utf8(code, out);
                    break;
                }
                default:
                    return Fail("bad escape");
            }
        }
    }

    // Any value, its text kept in *raw (strings unescaped).
    bool Value(std::string* raw, bool* isString, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        Space();
        if (pos_ >= text_.size()) return Fail("expected a value");
        const char c = text_[pos_];
        // Taken after Space, so the kept text of a container or number starts at its first
        // character.
        const std::size_t start = pos_;
        *isString = false;
        if (c == '"') {
            *isString = true;
            return String(raw);
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            // The empty container is handled apart because the loop demands an element on each
            // turn. That also refuses a trailing comma: in `[1,]` the second Value meets ']' and
            // fails.
            if (!Take(close)) {
                do {
                    std::string ignored;
                    bool s = false;
                    if (c == '{') {
                        if (!String(&ignored)) return false;
                        if (!Take(':')) return Fail("expected ':'");
                        // The name and the value share this buffer, and String appends.
                        ignored.clear();
                    }
                    if (!Value(&ignored, &s, depth + 1)) return false;
                } while (Take(','));
                if (!Take(close)) return Fail(std::string("expected '") + close + "'");
            }
            *raw = std::string(text_.substr(start, pos_ - start));
            return true;
        }
        // Only the prefix is compared: `truex` matches here, and the caller then fails on the x,
        // which is neither a comma nor a closing bracket.
        for (const std::string_view lit : {"true", "false", "null"}) {
            if (text_.substr(pos_).starts_with(lit)) {
                pos_ += lit.size();
                *raw = std::string(lit);
                return true;
            }
        }
        // A number, checked against JSON's grammar.
        if (c == '-') ++pos_;
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        // A leading zero stands alone: in `01` the number ends after the 0 and the caller refuses
        // the 1 left over.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return Fail("expected a value");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            // At least one digit must follow the point, so `1.` is refused.
            if (!digits()) return Fail("bad number");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return Fail("bad number");
        }
        *raw = std::string(text_.substr(start, pos_ - start));
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// `error` must point to a string: it is written on every failure and left alone on success.
std::optional<Object> ParseObject(std::string_view text, std::string* error) {
    Reader r(text);
    Object object;
    if (!r.Take('{')) {
        *error = "the body is not a JSON object";
        return std::nullopt;
    }
    if (!r.Take('}')) {
        do {
            std::string name;
            std::string value;
            bool isString = false;
            // Fail returns false, so `!r.Fail(...)` is true: a missing colon records its message
            // and takes the error branch in one condition.
            if (!r.String(&name) || (!r.Take(':') && !r.Fail("expected ':'")) ||
                !r.Value(&value, &isString, 1)) {
                *error = "bad JSON: " + r.error();
                return std::nullopt;
            }
            // Both maps are searched, since a name may come once with a string and once with a
            // number.
            if (object.strings.count(name) || object.others.count(name)) {
                *error = "bad JSON: member \"" + name + "\" given twice";
                return std::nullopt;
            }
            (isString ? object.strings : object.others)[name] = std::move(value);
        } while (r.Take(','));
        if (!r.Take('}')) {
            r.Fail("expected '}'");
            *error = "bad JSON: " + r.error();
            return std::nullopt;
        }
    }
    // Whitespace after the closing brace is allowed, a second value is not.
    if (!r.AtEnd()) {
        *error = "bad JSON: text after the object";
        return std::nullopt;
    }
    return object;
}

std::string Quote(std::string_view text) {
    std::string out;
    AppendString(out, text);
    return out;
}

}  // namespace platform::json
