// Time from process start to the first presented frame of the real game under Xvfb, next to a
// minimal SDL2 program that opens a window and presents one frame.
//
// The game is run with PELMARK_EXIT_AFTER_FIRST_PRESENT=1, a benchmark hook read by the platform:
// the game ends right after presenting its first frame (which comes after the title scene has
// loaded its pictures and started its music). Both programs are timed from fork to exit, so both
// include their shutdown. Audio goes to SDL's dummy driver in both.
#include <SDL2/SDL.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int MinimalProgram() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 640, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer == nullptr) return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Seconds from fork to exit; negative when the program failed.
double TimeRun(const std::vector<std::string>& argv, const std::string& workdir) {
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = Now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1.0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--minimal") return MinimalProgram();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const std::string display = ":" + std::to_string(150 + getpid() % 100);
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
        _exit(127);
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PELMARK_EXIT_AFTER_FIRST_PRESENT", "1", 1);
    bool ready = false;
    for (int i = 0; i < 100 && !ready; ++i) {
        ready = std::system(("xdpyinfo -display " + display + " >/dev/null 2>&1").c_str()) == 0;
        if (!ready) usleep(100000);
    }
    if (!ready) {
        std::fprintf(stderr, "startup: Xvfb did not come up on %s\n", display.c_str());
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
        return 1;
    }

    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string selfPath = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : argv[0];

    // One untimed run of each to warm the caches, then alternate.
    TimeRun({PELMARK_BIN}, "/");
    TimeRun({selfPath, "--minimal"}, "/");
    std::vector<double> game, minimal;
    for (int i = 0; i < runs; ++i) {
        const double g = TimeRun({PELMARK_BIN}, "/");
        const double m = TimeRun({selfPath, "--minimal"}, "/");
        if (g < 0 || m < 0) {
            std::fprintf(stderr, "startup: a run failed (game %.3f, minimal %.3f)\n", g, m);
            continue;
        }
        game.push_back(g);
        minimal.push_back(m);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (game.empty()) return 1;
    const double g = Median(game), m = Median(minimal);
    std::printf("start to first presented frame under Xvfb, median of %zu runs:\n", game.size());
    std::printf("  pelmark          %8.1f ms\n", g * 1000);
    std::printf("  minimal SDL2     %8.1f ms\n", m * 1000);
    std::printf("  ratio            %8.2f\n", g / m);
    return 0;
}
