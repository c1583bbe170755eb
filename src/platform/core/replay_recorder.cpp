/*
 * Records the game's input, pass by pass, as a replay file. One static recorder holds the open
 * file, the writer that turns input into text, and the running counts; a non-null file is what
 * marks a recording as running. RecorderOpen comes first, then RecorderBegin with the seed, then
 * RecordPass for each pass, and RecorderClose adds the end line. The text so far can also be
 * copied out while recording goes on.
 */
#include "platform/core/replay_recorder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/core_parts.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"
#include "platform/harness/replay.h"

namespace platform::detail {
namespace {

struct Recorder {
    std::FILE* file = nullptr;
    std::string path;
    ReplayWriter writer;
    long passes = 0;
    std::size_t bytes = 0;
    bool failed = false;

    void Write(const std::string& text) {
        if (file == nullptr || text.empty()) return;
        // A short write marks the whole recording as failed until the state is reset; later writes
        // do not clear it.
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed = true;
        bytes += text.size();
    }
};

Recorder& Rec() {
    static Recorder recorder;
    return recorder;
}

}  // namespace

bool RecorderOpen(const std::string& path, std::string* error) {
    Recorder& rec = Rec();
    // An earlier recording gets its end line before the state is wiped. An empty path then leaves
    // recording off and still counts as success.
    RecorderClose();
    rec = Recorder{};
    if (path.empty()) return true;
    rec.file = std::fopen(path.c_str(), "wb");
    if (rec.file == nullptr) {
        *error = "cannot write the replay file " + path;
        return false;
    }
    rec.path = path;
    return true;
}

void RecorderBegin(unsigned seed) {
    Recorder& rec = Rec();
    rec.Write(rec.writer.Begin(seed));
}

bool Recording() {
    return Rec().file != nullptr;
}

void RecordPass(const bool keys[256], int mouseButtons, int x, int y) {
    Recorder& rec = Rec();
    if (rec.file == nullptr) return;
    // Pass may change the writer, so a copy is kept: when the lines do not fit, the writer is put
    // back to match what the file holds before RecorderClose asks it for the end line.
    const ReplayWriter before = rec.writer;
    const std::string lines = rec.writer.Pass(static_cast<int>(rec.passes), keys, mouseButtons, x, y);
    // Room for the end line: every replay the game writes is one it reads back (their size cap).
    constexpr std::size_t kEndLineRoom = 64;
    // For 100 bytes of lines, recording ends once bytes is above the cap less 164.
    if (rec.bytes + lines.size() + kEndLineRoom > kScriptFileCap) {
        rec.writer = before;
        std::fprintf(
            stderr,
            "pelmark: the replay %s reached %s, the most a replay may hold; recording ended at pass %ld\n",
            rec.path.c_str(), SizeText(kScriptFileCap).c_str(), rec.passes);
        RecorderClose();
        return;
    }
    // Passes are numbered from 0: after passes 0, 1 and 2 the count is 3, which is what the end
    // line is given.
    rec.Write(lines);
    if (++rec.passes % 60 == 0) std::fflush(rec.file);  // a crash loses a second at most
}

void RecordPointerSet(int x, int y) {
    Rec().writer.PointerSet(x, y);
}

bool RecorderSoFar(std::string* text) {
    Recorder& rec = Rec();
    // The file is read back through a second handle, which cannot see what still sits in this
    // one's buffer, hence the flush. The end line goes on the copy, not into the file.
    if (rec.file == nullptr || rec.failed || std::fflush(rec.file) != 0) return false;
    std::FILE* in = std::fopen(rec.path.c_str(), "rb");
    if (in == nullptr) return false;
    text->clear();
    char buffer[16384];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text->append(buffer, n);
    const bool readOk = std::ferror(in) == 0;
    std::fclose(in);
    if (!readOk) return false;
    *text += rec.writer.EndNow(rec.passes);
    return true;
}

bool RecorderSaveSoFar(const std::string& path) {
    std::string text;
    if (!RecorderSoFar(&text)) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose runs first, so the file is closed even after a short write; it also flushes, so a
    // full disk may show only here.
    return std::fclose(out) == 0 && written;
}

bool WriteReplayOfScript(const std::string& path, unsigned seed, const std::string& script, long passes) {
    const std::string text = ReplayOfScript(seed, script, passes);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

std::string ReplayFileProblem(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return "the file could not be read";
    std::string text;
    char buffer[16384];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
    const ReplayParse replay = ParseReplay(text);
    return replay.ok ? std::string() : "line " + std::to_string(replay.errorLine) + ": " + replay.error;
}

bool RecorderClose() {
    Recorder& rec = Rec();
    if (rec.file == nullptr) return true;
    rec.Write(rec.writer.End(rec.passes));
    const bool ok = !rec.failed && std::fclose(rec.file) == 0;
    if (!ok)
        std::fprintf(stderr, "pelmark: writing the replay %s failed; it is incomplete\n", rec.path.c_str());
    rec = Recorder{};
    return ok;
}

void RecorderDiscard() {
    Recorder& rec = Rec();
    if (rec.file == nullptr) return;
    std::fclose(rec.file);
    // Only a file of the recording's own goes: a name that is a device (--record /dev/full) or a pipe
    // stays what it was, and as root removing it would take it from everyone.
    std::error_code error;
    // symlink_status does not follow links, so a path that is itself a symbolic link is left in
    // place too.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(FilePath(rec.path), error)))
        std::remove(rec.path.c_str());
    rec = Recorder{};
}

}  // namespace platform::detail
