#include "platform/harness/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/harness/file_names.h"

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

#ifdef _WIN32
// The C runtime's names; a FIFO cannot be opened by a plain name there, so nothing waits.
int OpenForReading(const std::string& path) {
    const std::wstring wide = FilePath(path).wstring();
    return wide.empty() ? -1 : _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
int CloseFile(int fd) {
    return _close(fd);
}
long long ReadSome(int fd, char* into, std::size_t n) {
    return _read(fd, into, static_cast<unsigned>(n > (1u << 30) ? (1u << 30) : n));
}
using Stat = struct _stat64;
int StatOf(int fd, Stat* st) {
    return _fstat64(fd, st);
}
#else
// Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}
int CloseFile(int fd) {
    return close(fd);
}
long long ReadSome(int fd, char* into, std::size_t n) {
    return read(fd, into, n);
}
using Stat = struct stat;
int StatOf(int fd, Stat* st) {
    return fstat(fd, st);
}
#endif

#ifndef _WIN32
// Reads the pipe `fd` (opened without waiting) to its end, or refuses it past `cap`. Until a writer
// has come the pipe reads as empty: poll() waits for its data, or for its writer's end.
ReadResult ReadPipe(int fd, std::size_t cap, std::string* text, std::string* why) {
    char chunk[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, -1) < 0) {
            if (errno == EINTR) continue;
            *why = std::strerror(errno);
            text->clear();
            return ReadResult::Refused;
        }
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            text->clear();
            return ReadResult::Refused;
        }
        if (n == 0) {
            // No data and no writer: its end, once one has come and gone (else poll would not have
            // woken without data).
            if (p.revents & POLLHUP) break;
            continue;
        }
        if (text->size() + static_cast<std::size_t>(n) > cap) {
            *why = "larger than " + SizeText(cap) + ", the most such a file may hold";
            text->clear();
            return ReadResult::Refused;
        }
        text->append(chunk, static_cast<std::size_t>(n));
    }
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return ReadResult::Read;
}
#endif

}  // namespace

std::string SizeText(std::size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

ReadResult ReadBoundedFile(const std::string& path, std::size_t cap, std::string* text, std::string* why,
                           [[maybe_unused]] bool pipeAllowed) {
    text->clear();
    if (path.empty()) {
        *why = "no file name given";
        return ReadResult::Refused;
    }
    int fd = OpenForReading(path);
    if (fd < 0) {
        const int e = errno;
        *why = std::strerror(e);
        return e == ENOENT ? ReadResult::Missing : ReadResult::Refused;
    }
    struct Closer {
        int fd;
        ~Closer() { CloseFile(fd); }
    } closer{fd};
    Stat st{};
    if (StatOf(fd, &st) != 0) {
        *why = std::strerror(errno);
        return ReadResult::Refused;
    }
#ifndef _WIN32
    if (pipeAllowed && S_ISFIFO(st.st_mode)) {
        // A pipe named on purpose: read as it comes, waiting for its writer as any reader of a pipe
        // does. The pipe stays open from the first open on (opened again to wait, a writer that came,
        // wrote and went in between would be waited for for ever).
        return ReadPipe(fd, cap, text, why);
    } else
#endif
        if ((st.st_mode & S_IFMT) != S_IFREG) {
        *why = ((st.st_mode & S_IFMT) == S_IFDIR ? "a folder, not a file" : "not a regular file");
        return ReadResult::Refused;
    }
    const auto tooLarge = [&] {
        *why = "larger than " + SizeText(cap) + ", the most such a file may hold";
        text->clear();
        return ReadResult::Refused;
    };
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > cap) return tooLarge();
    // The size may change while it is read: never more than the cap, whatever fstat said.
    text->resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == text->size()) {
            if (text->size() > cap) return tooLarge();
            text->resize(std::min(cap + 1, text->size() * 2 + 4096));
        }
        const long long n = ReadSome(fd, text->data() + got, text->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            text->clear();
            return ReadResult::Refused;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > cap) return tooLarge();
    text->resize(got);
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return ReadResult::Read;
}

ReadResult ReadBoundedStandardInput(std::size_t cap, std::string* text, std::string* why) {
    text->clear();
    char chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        if (text->size() + n > cap) {
            *why = "larger than " + SizeText(cap) + ", the most such a file may hold";
            text->clear();
            return ReadResult::Refused;
        }
        text->append(chunk, n);
        if (n < sizeof chunk) break;
    }
    if (std::ferror(stdin)) {
        *why = std::strerror(errno);
        text->clear();
        return ReadResult::Refused;
    }
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return ReadResult::Read;
}

std::FILE* CreateTemporaryBeside(const std::string& base, std::string* name, std::string* why) {
    static std::random_device seed;
    static std::mt19937_64 random(seed());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = base + ".";
        for (int i = 0; i < 8; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
#ifdef _WIN32
        const std::wstring wide = FilePath(candidate).wstring();
        const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                              _S_IREAD | _S_IWRITE);
#else
        // O_EXCL with O_CREAT: a name that exists, even as a dangling link, is never opened.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
#endif
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *why = std::strerror(errno);
            return nullptr;
        }
#ifdef _WIN32
        std::FILE* file = _fdopen(fd, "wb");
#else
        std::FILE* file = fdopen(fd, "wb");
#endif
        if (file == nullptr) {
            *why = std::strerror(errno);
            CloseFile(fd);
            std::remove(candidate.c_str());
            return nullptr;
        }
        *name = std::move(candidate);
        return file;
    }
    *why = "no free temporary name";
    return nullptr;
}

bool RenameToNewName(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // Windows' rename never replaces a file that is there.
    return _wrename(FilePath(from).wstring().c_str(), FilePath(to).wstring().c_str()) == 0;
#else
    // A hard link is made only under a free name, in one step; the temporary name then goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // A file system without hard links: look, then rename (two steps, the best it allows).
    std::error_code ec;
    if (std::filesystem::symlink_status(FilePath(to), ec).type() != std::filesystem::file_type::not_found) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path at = FilePath(path);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(at, ec); ++hops) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return Utf8Path(at);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(FilePath(a), FilePath(b), ec) && !ec;
}

}  // namespace platform
