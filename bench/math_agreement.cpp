// How often the system's math library and the game's own (musl's, src/platform/portable_math.h)
// disagree on the sin, cos, atan and pow calls the play field and the title make, over arguments
// shaped like the game's: shots aimed from the launcher at every pixel of the field, the launcher's
// sweep, overlap distances and fragment angles.
//
//   bench_math_agreement [RESULTS]          counts, per function, the calls where the system's result
//                                           differs from musl's; RESULTS gets the system's results
//   bench_math_agreement --compare A B      counts the calls where two systems' RESULTS differ
//
// The arguments are made with musl's functions and plain arithmetic, so every system sees the same
// ones. Built for Linux, Windows (run under wine or on Windows) and the browser alike.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/portable_math.h"

namespace {

namespace pm = platform::math;

struct Section {
    const char* name;
    std::vector<double> system;
    std::vector<double> musl;
};

std::uint64_t Bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// A fixed xorshift, so that every system gets the same "random" arguments.
struct Xorshift {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    double Uniform(double lo, double hi) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return lo + (hi - lo) * static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
};

// volatile: the compiler must call the library, not fold or vectorise its own version.
double (*volatile SysSin)(double) = [](double x) { return std::sin(x); };
double (*volatile SysCos)(double) = [](double x) { return std::cos(x); };
double (*volatile SysAtan)(double) = [](double x) { return std::atan(x); };
double (*volatile SysPow)(double, double) = [](double x, double y) { return std::pow(x, y); };

std::vector<Section> Run() {
    Section aimAtan{"atan (shots aimed at every pixel)", {}, {}};
    Section aimCos{"cos (shot velocity)", {}, {}};
    Section aimSin{"sin (shot velocity)", {}, {}};
    Section sweep{"sin (launcher sweep)", {}, {}};
    Section overlap{"pow(d2, 0.5) (overlap distances)", {}, {}};
    Section fragCos{"cos (fragment angles)", {}, {}};
    Section fragSin{"sin (fragment angles)", {}, {}};
    Section iris{"cos (title iris)", {}, {}};

    constexpr double kLauncherY = 630.0;
    for (int t = 0; t < 6000; t += 750) {
        const double x0 = 240.0 + 228.0 * pm::Sin(t / 20.0);
        for (int my = 0; my < 640; ++my) {
            for (int mx = 0; mx < 480; ++mx) {
                const double q = (kLauncherY - my) / (mx - x0);
                aimAtan.system.push_back(SysAtan(q));
                const double theta = pm::Atan(q);
                aimAtan.musl.push_back(theta);
                aimCos.system.push_back(SysCos(theta));
                aimCos.musl.push_back(pm::Cos(theta));
                aimSin.system.push_back(SysSin(theta));
                aimSin.musl.push_back(pm::Sin(theta));
            }
        }
    }
    for (int t = 0; t < 20000; ++t) {
        sweep.system.push_back(SysSin(t / 20.0));
        sweep.musl.push_back(pm::Sin(t / 20.0));
    }
    Xorshift rng;
    for (int i = 0; i < 2000000; ++i) {
        const double dx = rng.Uniform(-60, 60), dy = rng.Uniform(-60, 60);
        const double d2 = dx * dx + dy * dy;
        overlap.system.push_back(SysPow(d2, 0.5));
        overlap.musl.push_back(pm::Pow(d2, 0.5));
    }
    for (int i = 0; i < 1000000; ++i) {
        const double a = rng.Uniform(-3.2, 6.4);
        fragCos.system.push_back(SysCos(a));
        fragCos.musl.push_back(pm::Cos(a));
        fragSin.system.push_back(SysSin(a));
        fragSin.musl.push_back(pm::Sin(a));
    }
    for (int a = 0; a <= 256; ++a) {
        const double x = a * (1.0 / 256) * 1.5707963267949;
        iris.system.push_back(SysCos(x));
        iris.musl.push_back(pm::Cos(x));
    }
    return {aimAtan, aimCos, aimSin, sweep, overlap, fragCos, fragSin, iris};
}

bool ReadAll(const char* path, std::vector<std::uint64_t>* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    std::uint64_t v;
    while (std::fread(&v, sizeof v, 1, f) == 1) out->push_back(v);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Section> sections = Run();
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) {
        std::vector<std::uint64_t> a, b;
        if (!ReadAll(argv[2], &a) || !ReadAll(argv[3], &b) || a.size() != b.size()) {
            std::fprintf(stderr, "bench_math_agreement: cannot read two result files of the same size\n");
            return 1;
        }
        std::size_t at = 0;
        std::printf("%-36s %10s %10s\n", "function (arguments)", "calls", "differ");
        for (const Section& s : sections) {
            std::size_t differ = 0;
            for (std::size_t i = 0; i < s.system.size(); ++i, ++at) differ += a[at] != b[at];
            std::printf("%-36s %10zu %10zu\n", s.name, s.system.size(), differ);
        }
        return 0;
    }
    std::FILE* results = nullptr;
    if (argc == 2) {
        results = std::fopen(argv[1], "wb");
        if (results == nullptr) {
            std::fprintf(stderr, "bench_math_agreement: cannot write %s\n", argv[1]);
            return 1;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bench_math_agreement [RESULTS] | --compare A B\n");
        return 2;
    }
    std::printf("%-36s %10s %14s %10s\n", "function (arguments)", "calls", "system!=musl", "max ulp");
    for (const Section& s : sections) {
        std::size_t differ = 0;
        std::uint64_t maxUlp = 0;
        for (std::size_t i = 0; i < s.system.size(); ++i) {
            const std::uint64_t x = Bits(s.system[i]), y = Bits(s.musl[i]);
            if (x != y) {
                ++differ;
                const std::uint64_t d = x > y ? x - y : y - x;
                if (d > maxUlp) maxUlp = d;
            }
            if (results != nullptr) std::fwrite(&x, sizeof x, 1, results);
        }
        std::printf("%-36s %10zu %14zu %10" PRIu64 "\n", s.name, s.system.size(), differ, maxUlp);
    }
    if (results != nullptr && std::fclose(results) != 0) {
        std::fprintf(stderr, "bench_math_agreement: writing %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
