/*
 * Plays a session from a seed the board hands out and brings the finished games back to it as
 * replays. A Session's one worker thread takes a challenge, sends what earlier sessions left in
 * the outbox, then alternates between newly queued games and asking for verdicts. The game's
 * threads meet it only through Seed and GameEnded, with mutex_ guarding the seed state and the
 * queue, and changed_ waking whoever waits. A game is written to the outbox before it is sent and
 * removed once the board has given a final answer. SubmitFile takes the same steps for one replay
 * file, without a worker.
 */
#include "main/board_session.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "main/board_http.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"
#include "platform/harness/player_files.h"
#include "platform/harness/replay.h"

namespace board {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kSendTimeoutMs = 30000;
constexpr long kAskTimeoutMs = 10000;
constexpr auto kWatchEvery = std::chrono::milliseconds(500);
constexpr auto kVerdictWait = std::chrono::minutes(10);  // beyond the board's own cap on a re-play
constexpr std::size_t kListFileCap = 1 << 20;            // the keys and the challenges taken
// An outbox entry is a whole replay with a few header lines before it, so its cap is the replay's
// cap plus 64 KiB for those lines.
constexpr std::size_t kEntryCap = platform::kScriptFileCap + 64 * 1024;
constexpr const char* kEntryFirstLine = "# pelmark board submission";
constexpr const char* kEntrySuffix = ".submission";

// Shared by Say and Complain, so lines from the worker and from the game's threads do not mix,
// even across the two streams.
std::mutex& SayMutex() {
    static std::mutex mutex;
    return mutex;
}

// One line on standard output, whole, at once (a test or a script reads it as it comes).
void Say(const std::string& line) {
    const std::lock_guard lock(SayMutex());
    std::fputs(("board: " + line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Complain(const std::string& line) {
    const std::lock_guard lock(SayMutex());
    std::fputs(("pelmark: " + line + "\n").c_str(), stderr);
}

// Removes a file of the session's own, if it is there.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(platform::FilePath(path), ec);
}

// Only a refused read is reported. Callers treat empty text as a list without rows.
std::string ReadListFile(const std::string& path) {
    std::string text, why;
    if (platform::ReadBoundedFile(path, kListFileCap, &text, &why) == platform::ReadResult::Refused)
        Complain("cannot read " + path + ": " + why);
    return text;
}

// Empty fields are kept: "a\t\tb" gives three fields, the middle one empty. Callers can therefore
// check a row's field count before they index into it.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> row;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            row.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Names and tokens go into tab-separated lines: none of them may hold a tab or a line's end.
bool FitsInRow(const std::string& s) {
    return s.find_first_of("\t\r\n") == std::string::npos;
}

// The whole text has to be one decimal number: "12" gives 12, while "", "12x" and a value too
// large for long long give nullopt.
std::optional<long long> Number(const std::string& text) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Wall-clock time, because these values are stored in files and compared in later runs; waits
// within a run use the steady Clock instead.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "2027-01-02T03:04:05Z" (the board's times) as ms since 1970; nullopt when it is no such time.
std::optional<long long> MsOfTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    char z = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &z) != 7 ||
        z != 'Z')
        return std::nullopt;
    // Days from the civil date (proleptic Gregorian), as std::chrono's own calendar counts them.
    const std::chrono::year_month_day date{std::chrono::year(y),
                                           std::chrono::month(static_cast<unsigned>(mo)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    if (!date.ok()) return std::nullopt;
    const long long days = std::chrono::sys_days(date).time_since_epoch().count();
    // For 1970-01-02T00:00:01Z, `days` is 1, so the sum is 1440 minutes * 60000 + 1000 = 86401000
    // ms.
    return ((days * 24 + h) * 60 + mi) * 60000LL + sec * 1000LL;
}

// The challenges this game took, so that a replay recorded with one can be sent later (--submit).
// Rows: address, name, seed, expiry (ms since 1970, the board's), token. Expired ones are dropped.
void RememberChallenge(const Place& place, unsigned seed, long long expires, const std::string& token) {
    const std::string path = place.folder + "challenges";
    std::string text = "# the challenges this game took: board, player, seed, expiry, token\n";
    const long long now = NowMs();
    // The whole file is written anew, so this loop decides what survives: rows with five fields
    // and a readable expiry that has not passed. The new challenge goes last, and SubmitFile
    // relies on that order.
    for (const auto& row : Rows(ReadListFile(path))) {
        if (row.size() != 5) continue;
        const auto until = Number(row[3]);
        if (!until || *until < now) continue;
        text += row[0] + "\t" + row[1] + "\t" + row[2] + "\t" + row[3] + "\t" + row[4] + "\n";
    }
    text += place.address + "\t" + place.name + "\t" + std::to_string(seed) + "\t" + std::to_string(expires) +
            "\t" + token + "\n";
    std::string why;
    if (!platform::WritePrivateFile(path, text, &why)) Complain(why);
}

// The first matching row wins; "" means this game holds no key for that name on this board.
std::string KeyOf(const Place& place, const std::string& name) {
    for (const auto& row : Rows(ReadListFile(place.folder + "players"))) {
        if (row.size() == 3 && row[0] == place.address && row[1] == name) return row[2];
    }
    return "";
}

// Returns the path of the written entry, or "" with the reason in `why`.
std::string SaveToOutbox(const Place& place, const Entry& entry, std::string* why) {
    const std::string outbox = place.folder + "outbox";
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing after all, creating the
    // temporary file in it fails and gives the reason.
    fs::create_directories(platform::FilePath(outbox), ec);
    // Named by the time, so that the outbox goes out in the order it came in.
    const std::string base = outbox + "/" + std::to_string(NowMs()) + "-game" + std::to_string(entry.game);
    std::string temp;
    std::FILE* probe = platform::CreateTemporaryBeside(base, &temp, why);  // a name of its own
    if (probe == nullptr) return "";
    std::fclose(probe);
    // The temporary file reserves a name, and the entry takes that name plus the suffix. The
    // reservation is removed only after the entry is written, so two games ending in the same
    // millisecond do not get the same path.
    const std::string path = temp + kEntrySuffix;
    const bool ok = platform::WritePrivateFile(path, FormatEntry(entry), why);
    RemoveFile(temp);
    return ok ? path : "";
}

std::vector<std::string> OutboxFiles(const Place& place) {
    std::vector<std::string> files;
    std::error_code ec;
    // A missing outbox sets `ec` at once, so the loop does not run and the list is empty.
    for (fs::directory_iterator it(platform::FilePath(place.folder + "outbox"), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = platform::Utf8Path(it->path());
        if (name.ends_with(kEntrySuffix) && it->is_regular_file(ec)) files.push_back(name);
    }
    // Sorting by text is also sorting by time, because the leading millisecond counts all have 13
    // digits until the year 2286.
    std::sort(files.begin(), files.end());
    return files;
}

// What a submission came to.
struct Sent {
    enum Kind { Accepted, Refused, Later } kind = Later;
    std::string run;     // Accepted
    std::string reason;  // Refused, Later
};

// Makes one attempt and sorts the answer into three outcomes. Accepted and Refused are final;
// Later means the same entry may be sent again.
Sent Send(const Place& place, const std::string& key, const Entry& entry, const std::atomic<bool>* stop) {
    const std::string body = "{\"name\": " + Quote(entry.name) + ", \"key\": " + Quote(key) +
                             ", \"challenge\": " + Quote(entry.challenge) +
                             ", \"replay\": " + Quote(entry.replay) + "}";
    const Reply reply = Call(place.address, "POST", "/api/runs", body, kSendTimeoutMs, stop);
    Sent sent;
    if (reply.status == 200 || reply.status == 201 || reply.status == 202) {
        const auto object = ReadObject(reply.body);
        if (object && object->contains("run")) {
            sent.kind = Sent::Accepted;
            sent.run = object->at("run");
            return sent;
        }
        // `kind` is still Later here, its initial value, so a success answer without a run id
        // leaves the entry to be sent again.
        sent.reason = "the board's answer names no run";
        return sent;
    }
    // Busy, down or away: another time. Anything else is the board's last word on this replay.
    sent.kind = reply.status == 0 || reply.status == 429 || reply.status >= 500 ? Sent::Later : Sent::Refused;
    sent.reason = ReasonOf(reply);
    return sent;
}

std::string GameWords(int game, bool earlier) {
    return "game " + std::to_string(game) + (earlier ? " of an earlier session" : "");
}

// The run's verdict in a line, or "" while it is pending.
std::string Verdict(const Place& place, const std::string& run, const std::atomic<bool>* stop) {
    // Any failure to get an answer looks the same as a pending run, so callers simply ask again on
    // their next round.
    const Reply reply = Call(place.address, "GET", "/api/runs/" + run, "", kAskTimeoutMs, stop);
    if (reply.status != 200) return "";
    const auto object = ReadObject(reply.body);
    if (!object) return "";
    const auto field = [&](const char* name) {
        const auto it = object->find(name);
        return it == object->end() ? std::string() : it->second;
    };
    const std::string status = field("status");
    if (status == "verified") {
        const std::string cleared = field("cleared");
        std::string line = cleared == "0" ? std::string("verified: no mission cleared")
                           : cleared == "1"
                               ? "verified: 1 mission in " + field("passes") + " passes"
                               : "verified: " + cleared + " missions in " + field("passes") + " passes";
        const std::string rank = field("rank");
        // ReadObject keeps values that are not strings as they were written, so a JSON null
        // arrives here as the text "null".
        line += rank.empty() || rank == "null" ? ", not among the board's ranks" : ", rank " + rank;
        return line + " on " + place.address + "/";
    }
    if (status == "refused") return "refused by " + place.address + "/: " + field("reason");
    return "";
}

}  // namespace

// The header is one "name value" line per field, closed by an empty line; the replay follows byte
// for byte. ParseEntry depends on this layout, so the two have to change together.
std::string FormatEntry(const Entry& entry) {
    return std::string(kEntryFirstLine) + "\nboard " + entry.address + "\nname " + entry.name +
           "\nchallenge " + entry.challenge + "\ngame " + std::to_string(entry.game) + "\n\n" + entry.replay;
}

std::optional<Entry> ParseEntry(const std::string& text) {
    // The first empty line ends the header. Later ones belong to the replay and do not affect the
    // split.
    const std::size_t bodyAt = text.find("\n\n");
    if (!text.starts_with(std::string(kEntryFirstLine) + "\n") || bodyAt == std::string::npos)
        return std::nullopt;
    Entry entry;
    // The last header line's newline is at bodyAt itself. Reading that line sets `pos` to bodyAt +
    // 1, which ends the loop before the empty line.
    for (std::size_t pos = text.find('\n') + 1; pos < bodyAt + 1;) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        // Only the first space separates, so a value may hold spaces itself: "name Red Fox" gives
        // "Red Fox".
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (name == "board") {
            entry.address = value;
        } else if (name == "name") {
            entry.name = value;
        } else if (name == "challenge") {
            entry.challenge = value;
        } else if (name == "game") {
            entry.game = static_cast<int>(Number(value).value_or(0));
        }
    }
    entry.replay = text.substr(bodyAt + 2);
    // An entry without a board, a player or a challenge could not be sent. The game number only
    // serves messages, so an unreadable one becomes 0 instead of failing the entry.
    if (entry.address.empty() || entry.name.empty() || entry.challenge.empty()) return std::nullopt;
    return entry;
}

// Finds the player's key in the "players" file, or registers the name with the board and stores
// the new key. It may fill in place.name, so callers should read the name only after it returns.
std::optional<std::string> PlayerKey(Place& place, long timeoutMs, std::string* why) {
    const std::string path = place.folder + "players";
    const std::string kept = ReadListFile(path);
    // With no name given, the first player stored for this board is used, and both the name and
    // the key come from that row.
    if (place.name.empty()) {
        for (const auto& row : Rows(kept)) {
            if (row.size() == 3 && row[0] == place.address) {
                place.name = row[1];
                return row[2];
            }
        }
        *why = "the board needs a player's name: --name NAME, or name = NAME in settings.ini";
        return std::nullopt;
    }
    if (!FitsInRow(place.name)) {
        *why = "a player's name is one line";
        return std::nullopt;
    }
    if (std::string key = KeyOf(place, place.name); !key.empty()) return key;
    const Reply reply =
        Call(place.address, "POST", "/api/players", "{\"name\": " + Quote(place.name) + "}", timeoutMs);
    if (reply.status == 409) {
        *why = "the name " + place.name + " is taken on " + place.address +
               ": choose another with --name (or name = in settings.ini)";
        return std::nullopt;
    }
    const auto object = reply.status == 201 ? ReadObject(reply.body) : std::nullopt;
    // The key becomes a field in a tab-separated row, so one holding a tab or a line end is turned
    // down before it could break the file.
    if (!object || !object->contains("key") || !FitsInRow(object->at("key"))) {
        *why = reply.status == 201 ? "the board's answer has no key" : ReasonOf(reply);
        return std::nullopt;
    }
    const std::string key = object->at("key");
    // The file is written back as a whole: the old text stays as it was, comments included, and
    // the new row is appended.
    std::string text =
        kept.empty() ? "# this game's players on the boards it played for: board, name, key\n" : kept;
    if (!text.ends_with("\n")) text += "\n";
    text += place.address + "\t" + place.name + "\t" + key + "\n";
    std::string writeWhy;
    // Failing to store the key does not fail the call. The key still works for this run, but a
    // later run will not find it.
    if (!platform::WritePrivateFile(path, text, &writeWhy))
        Complain(writeWhy + ": the key of " + place.name + " is lost");
    return key;
}

// The thread starts in the body, after all members are initialised, because Work uses them at
// once. began_ is the start of the time allowed for getting a seed.
Session::Session(Place place) : place_(std::move(place)), began_(Clock::now()) {
    worker_ = std::thread([this] { Work(); });
}

Session::~Session() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep. The flag is also what Call polls, so a running transfer
        // ends early and join does not have to wait for its full timeout.
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

std::string Session::NoAnswerInTime() const {
    return "no answer from " + place_.address + " within 3 s: this session cannot go on the board";
}

// Blocks the caller until the challenge is decided or the time since the session's start runs out.
// Time already spent on loading counts, so a late call may return without waiting.
std::optional<unsigned> Session::Seed() {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, began_ + kSeedWait, [this] { return seedState_ != SeedState::Asking; });
    if (seedState_ == SeedState::Taken) return seed_;
    if (seedState_ == SeedState::Asking) {
        // Closes the matter for the worker as well: a seed arriving after this is dropped by
        // TakeChallenge, since the game has begun without it. Later calls return nullopt without
        // repeating the message.
        seedState_ = SeedState::TooLate;
        lock.unlock();
        Say(NoAnswerInTime());
    }
    return std::nullopt;
}

void Session::GameEnded(std::string replay) {
    {
        const std::lock_guard lock(mutex_);
        // Without a challenge the board would have nothing to check the replay against, so the
        // game is neither queued nor counted.
        if (seedState_ != SeedState::Taken) return;  // said at the start
        queue_.push_back(Entry{place_.address, place_.name, challenge_, ++games_, std::move(replay)});
    }
    changed_.notify_all();
}

// Runs first on the worker. All network calls are made without the mutex, so Seed can time out
// meanwhile; the result is published under the lock only if the state is still Asking.
void Session::TakeChallenge() {
    const auto remainingMs = [this] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(began_ + kSeedWait - Clock::now());
        // Never below 1, because libcurl takes a timeout of 0 as no limit. Both calls share one
        // deadline: if 3000 ms are allowed and the key took 1200, the challenge gets 1800.
        return std::max<long>(1, static_cast<long>(left.count()));
    };
    std::string why;
    std::optional<unsigned> seed;
    std::string token;
    long long expires = 0;
    if (const auto key = PlayerKey(place_, remainingMs(), &why)) {
        // Kept in memory so that this session's games can be sent even if the key could not be
        // stored on disk.
        key_ = *key;
        const Reply reply = Call(place_.address, "POST", "/api/challenges",
                                 "{\"name\": " + Quote(place_.name) + ", \"key\": " + Quote(key_) + "}",
                                 remainingMs(), &stop_);
        const auto object = reply.status == 201 ? ReadObject(reply.body) : std::nullopt;
        std::optional<long long> number;
        if (object && object->contains("seed")) number = Number(object->at("seed"));
        // The seed has to fit an unsigned 32-bit value, 0 to 4294967295. Anything outside is
        // treated like a missing challenge, not cut down to size.
        if (object && object->contains("challenge") && number && *number >= 0 && *number <= 0xFFFFFFFFll) {
            seed = static_cast<unsigned>(*number);
            token = object->at("challenge");
            // Kept until the board's expiry; three hours when it names none the game can read.
            expires = NowMs() + 3 * 3600000LL;
            if (object->contains("expires")) expires = MsOfTime(object->at("expires")).value_or(expires);
        } else {
            why = reply.status == 201 ? "the board's answer has no challenge" : ReasonOf(reply);
        }
    }
    std::unique_lock lock(mutex_);
    if (seedState_ != SeedState::Asking) return;  // too late: the session started from the time
    if (seed && FitsInRow(token)) {
        seedState_ = SeedState::Taken;
        seed_ = *seed;
        challenge_ = token;
    } else {
        seedState_ = SeedState::Failed;
    }
    const bool taken = seedState_ == SeedState::Taken;
    // The waiting game is released before anything is printed or written to disk.
    lock.unlock();
    changed_.notify_all();
    if (taken) {
        Say("playing for " + place_.address + "/ as " + place_.name + " (seed " + std::to_string(*seed) +
            ")");
        RememberChallenge(place_, *seed, expires, token);
    } else if (Clock::now() >= began_ + kSeedWait) {
        // The calls ran out of the time the first pass waits (a slow start may get here before the
        // first pass asks): said as the first pass says it.
        Say(NoAnswerInTime());
    } else {
        Say(why + ": this session cannot go on the board");
    }
}

// Handles a fresh game (`outboxFile` empty) and one from an earlier session alike. The entry is
// saved before the attempt, so it is still on disk if the game closes or the board fails to
// answer.
void Session::Deliver(const std::string& outboxFile, const Entry& entry, bool earlier) {
    const std::string what = GameWords(entry.game, earlier);
    std::string why;
    std::string file = outboxFile;
    if (file.empty()) {
        file = SaveToOutbox(place_, entry, &why);
        // Not being able to save is reported, but the game is still sent.
        if (file.empty()) Complain("cannot keep " + what + " in the outbox: " + why);
    }
    // The session's own key serves only its own player; an outbox entry under another name needs
    // that player's key from the file.
    const std::string key = entry.name == place_.name && !key_.empty() ? key_ : KeyOf(place_, entry.name);
    if (key.empty()) {
        Say(what + " waits in the outbox: this game has no key of " + entry.name + " on " + place_.address);
        return;
    }
    const Sent sent = Send(place_, key, entry, &stop_);
    if (sent.kind == Sent::Later) {
        Say(what + " cannot be sent now (" + sent.reason + "): it waits in the outbox for the next start");
        return;
    }
    // Reached only on a final answer. After a refusal the file goes too, as sending the same
    // replay again is not meant to change the result.
    if (!file.empty()) RemoveFile(file);
    if (sent.kind == Sent::Refused) {
        Say(what + " refused by " + place_.address + "/: " + sent.reason);
        return;
    }
    Say(what + " sent: run " + sent.run + " pending on " + place_.address + "/");
    watched_.push_back(Watched{sent.run, entry.game, earlier});
}

void Session::SendOutbox() {
    for (const std::string& file : OutboxFiles(place_)) {
        // Files not yet reached stay in the outbox for the next start.
        if (stop_) return;
        std::string text, why;
        if (platform::ReadBoundedFile(file, kEntryCap, &text, &why) != platform::ReadResult::Read) {
            Complain(std::string("cannot read ").append(file).append(": ").append(why));
            continue;
        }
        const auto entry = ParseEntry(text);
        if (!entry) {
            Complain(file + " is no submission this game wrote: left alone");
            continue;
        }
        // The file is left in place for a session that plays for that board.
        if (entry->address != place_.address) continue;  // another board's
        Deliver(file, *entry, true);
    }
}

// Asks once about each run not yet settled. A run leaves the list when its verdict has been
// printed; the others are asked about again in the next round.
void Session::Watch() {
    for (auto it = watched_.begin(); it != watched_.end() && !stop_;) {
        const std::string verdict = Verdict(place_, it->run, &stop_);
        if (verdict.empty()) {
            ++it;
            continue;
        }
        Say(GameWords(it->game, it->earlier) + " " + verdict);
        it = watched_.erase(it);
    }
}

void Session::Work() {
    TakeChallenge();
    SendOutbox();
    for (;;) {
        std::unique_lock lock(mutex_);
        // Wakes at once for a new game or for closing, and otherwise after 500 ms to look for
        // verdicts.
        changed_.wait_for(lock, kWatchEvery, [this] { return stop_ || !queue_.empty(); });
        // Leaving the loop body destroys `lock`, so the mutex can be taken again below.
        if (stop_) break;
        if (!queue_.empty()) {
            Entry entry = std::move(queue_.front());
            queue_.pop_front();
            // The mutex is released before sending, so GameEnded does not block the game behind a
            // slow board.
            lock.unlock();
            Deliver("", entry, false);
            // Goes back to the queue first, so all waiting games are sent before any verdict is
            // asked for.
            continue;
        }
        lock.unlock();
        Watch();
    }
    // Closing: what was not sent yet waits for the next start.
    const std::lock_guard lock(mutex_);
    // Only games whose delivery never began are still queued. One that was interrupted while being
    // sent has already been through Deliver, which saves before it sends.
    for (const Entry& entry : queue_) {
        std::string why;
        if (SaveToOutbox(place_, entry, &why).empty()) {
            Complain("cannot keep game " + std::to_string(entry.game) + " in the outbox: " + why);
        } else {
            Say("game " + std::to_string(entry.game) + " waits in the outbox for the next start");
        }
    }
    for (const Watched& w : watched_)
        Say(GameWords(w.game, w.earlier) + " is still being verified: " + place_.address + "/api/runs/" +
            w.run);
}

// Returns 0 only when the board has verified the replay. Refusals, failures and a verdict that
// takes too long all return 1.
int SubmitFile(Place place, const std::string& file) {
    std::string text, why;
    if (platform::ReadBoundedFile(file, platform::kScriptFileCap, &text, &why) !=
        platform::ReadResult::Read) {
        Complain("cannot read " + file + ": " + (why.empty() ? std::string("no such file") : why));
        return 1;
    }
    const platform::detail::ReplayParse replay = platform::detail::ParseReplay(text);
    if (!replay.ok) {
        Complain(file + ":" + std::to_string(replay.errorLine) + ": " + replay.error);
        return 1;
    }
    // The board takes a replay only with the challenge it was played from: one this game took.
    Entry entry;
    for (const auto& row : Rows(ReadListFile(place.folder + "challenges"))) {
        // The seed is compared as decimal text, the form in which RememberChallenge writes it. An
        // empty name accepts any player's row.
        if (row.size() == 5 && row[0] == place.address && row[2] == std::to_string(replay.seed) &&
            (place.name.empty() || row[1] == place.name)) {
            // There is no break, so the last matching row wins, which is the challenge taken most
            // recently.
            entry = Entry{place.address, row[1], row[4], 1, text};
        }
    }
    if (entry.challenge.empty()) {
        Complain(file + " was played from the seed " + std::to_string(replay.seed) +
                 ", which is no challenge this game took from " + place.address +
                 " (or it expired): only a session played with --board can go on the board");
        return 1;
    }
    // The player comes from the challenge's row, so PlayerKey looks up the key of whoever took
    // that challenge.
    place.name = entry.name;
    const auto key = PlayerKey(place, kAskTimeoutMs, &why);
    if (!key) {
        Complain(why);
        return 1;
    }
    const Sent sent = Send(place, *key, entry, nullptr);
    if (sent.kind == Sent::Later) {
        const std::string kept = SaveToOutbox(place, entry, &why);
        Complain(file + " cannot be sent now (" + sent.reason + ")" +
                 (kept.empty() ? ", and cannot be kept: " + why
                               : std::string(": it waits in the outbox for the next start")));
        return 1;
    }
    if (sent.kind == Sent::Refused) {
        Complain(file + " refused by " + place.address + "/: " + sent.reason);
        return 1;
    }
    Say(file + " sent: run " + sent.run + " pending on " + place.address + "/");
    // Asks every 500 ms for up to ten minutes. Running out of time returns 1, although the run
    // stays with the board and its address is printed.
    const auto until = Clock::now() + kVerdictWait;
    while (Clock::now() < until) {
        const std::string verdict = Verdict(place, sent.run, nullptr);
        if (!verdict.empty()) {
            Say(std::string(file).append(" ").append(verdict));
            return verdict.starts_with("verified") ? 0 : 1;
        }
        std::this_thread::sleep_for(kWatchEvery);
    }
    Complain(file + " is still being verified: " + place.address + "/api/runs/" + sent.run);
    return 1;
}

}  // namespace board
