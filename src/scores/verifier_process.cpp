#include "scores/verifier_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace scores {
namespace {

void SetLimit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

std::string Tail(const std::string& text) {
    // The last non-empty line: a refusing game names the replay's fault there.
    std::size_t end = text.find_last_not_of("\n ");
    if (end == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', end);
    std::string line = text.substr(start == std::string::npos ? 0 : start + 1,
                                   end - (start == std::string::npos ? 0 : start + 1) + 1);
    // "pelmark-verify: standard input:3: what" -> "line 3: what", from either of the game's programs.
    for (const std::string program : {"pelmark-verify: ", "pelmark-headless: "}) {
        if (!line.starts_with(program)) continue;
        for (const std::string input : {"standard input:", "/dev/stdin:"}) {
            if (line.compare(program.size(), input.size(), input) == 0)
                line = "line " + line.substr(program.size() + input.size());
        }
        const std::string cannot = program + "cannot verify: ";
        if (line.starts_with(cannot)) line = line.substr(cannot.size());
    }
    if (line.size() > 300) line.resize(300);
    return line;
}

}  // namespace

VerifierConfig HeadlessVerifier(const std::string& program, const std::string& dataDir) {
    VerifierConfig config;
    // The game's own re-play of only what the rules read (nothing drawn, mixed or decoded).
    config.command = {program, "--verify", "--input", "-"};
    if (!dataDir.empty()) {
        config.command.push_back("--data");
        config.command.push_back(dataDir);
    }
    config.format = OutcomeFormat::Lines;
    return config;
}

Verdict VerifyInChild(const std::string& replay, const VerifierConfig& config,
                      const std::atomic<bool>* cancel, const std::function<void()>& alive) {
    Verdict verdict;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        verdict.interrupted = true;
        verdict.outcome.reason = std::string("cannot make a pipe: ") + std::strerror(errno);
        return verdict;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        verdict.interrupted = true;
        verdict.outcome.reason = std::string("cannot make a pipe: ") + std::strerror(errno);
        return verdict;
    }
    std::vector<char*> argv;
    for (const std::string& a : config.command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        SetLimit(RLIMIT_CPU, static_cast<rlim_t>(config.cpuSeconds));
        SetLimit(RLIMIT_AS, static_cast<rlim_t>(config.memoryBytes));
        SetLimit(RLIMIT_FSIZE, 0);
        SetLimit(RLIMIT_CORE, 0);
        SetLimit(RLIMIT_NPROC, 256);
        if (chdir("/") != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execvp(argv[0], argv.data());
        const char msg[] = "cannot start the verifier program\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        verdict.interrupted = true;
        verdict.outcome.reason = std::string("cannot fork: ") + std::strerror(errno);
        return verdict;
    }
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    std::unique_ptr<OutcomeReader> reader = MakeOutcomeReader(config.format);
    std::string line, errText;
    std::size_t written = 0;
    bool outputBad = false, timedOut = false, cancelled = false;
    int inFd = in[1], outFd = out[0], errFd = err[0];
    if (replay.empty()) {
        close(inFd);
        inFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(config.wallSeconds);
    char buf[65536];
    auto nextAlive = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (outFd >= 0 || errFd >= 0) {
        if (alive && std::chrono::steady_clock::now() > nextAlive) {
            alive();
            nextAlive = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        const auto add = [&](int fd, short events) {
            if (fd >= 0) fds[n++] = pollfd{fd, events, 0};
        };
        add(inFd, POLLOUT);
        add(outFd, POLLIN);
        add(errFd, POLLIN);
        if (poll(fds, static_cast<nfds_t>(n), 100) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            if (fd == inFd) {
                const ssize_t w = write(inFd, replay.data() + written, replay.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN && errno != EINTR)
                    written = replay.size();  // the child stopped reading
                if (written == replay.size()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            const ssize_t r = read(fd, buf, sizeof buf);
            if (r <= 0) {
                if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                close(fd);
                (fd == outFd ? outFd : errFd) = -1;
                continue;
            }
            if (fd == errFd) {
                errText.append(buf, static_cast<std::size_t>(r));
                if (errText.size() > 4096) errText.erase(0, errText.size() - 1024);
                continue;
            }
            if (outputBad) continue;
            for (ssize_t k = 0; k < r && !outputBad; ++k) {
                if (buf[k] != '\n') {
                    line += buf[k];
                    if (line.size() > kMaxLine) outputBad = true;
                    continue;
                }
                if (!reader->Line(line)) outputBad = true;
                line.clear();
            }
        }
    }
    int status = 0;
    const bool stillRunning = outFd >= 0 || errFd >= 0;
    if (stillRunning || outputBad) kill(-pid, SIGKILL);
    // Killed or its output closed: it is gone, or about to be; a child that closed its output and
    // lives on is killed too once the wall clock says so.
    while (true) {
        const pid_t w = waitpid(pid, &status, stillRunning ? 0 : WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) break;
        if (w == 0) {
            if (std::chrono::steady_clock::now() > deadline || (cancel && cancel->load())) {
                timedOut = !(cancel && cancel->load());
                cancelled = !timedOut;
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(2000);
        }
    }
    kill(-pid, SIGKILL);  // anything the child left behind in its group
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) close(fd);

    Outcome& o = verdict.outcome;
    if (cancelled) {
        verdict.interrupted = true;
        o.reason = "cancelled";
    } else if (timedOut) {
        o.reason = "the re-play did not finish within " + std::to_string(config.wallSeconds) + " seconds";
    } else if (outputBad) {
        o.reason = reader->error().empty() ? "the re-play's output is damaged" : reader->error();
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        o.reason = sig == SIGXCPU || sig == SIGKILL
                       ? "the re-play ran out of its " + std::to_string(config.cpuSeconds) + " CPU seconds"
                       : "the re-play crashed (signal " + std::to_string(sig) + ")";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127 &&
               errText.find("cannot start the verifier") != std::string::npos) {
        verdict.interrupted = true;
        o.reason = "cannot start the verifier program " + config.command[0];
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        const std::string why = Tail(errText);
        o.reason =
            why.empty() ? "the re-play failed (exit " + std::to_string(WEXITSTATUS(status)) + ")" : why;
    } else {
        if (!line.empty() && !reader->Line(line)) {
            o.reason = reader->error();
            return verdict;
        }
        o = reader->Finish();
    }
    return verdict;
}

}  // namespace scores
