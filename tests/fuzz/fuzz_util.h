#pragma once
// Shared by the fuzz targets: the decoders under test read files, so each input is written to a
// file of this process first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// One file per process, removed when the process ends normally.
inline const std::string& TempPath(const char* suffix) {
    struct Owned {
        std::string path;
        ~Owned() { std::remove(path.c_str()); }
    };
    static const Owned file{[suffix] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/pelmark-fuzz-" + std::to_string(getpid()) + suffix;
    }()};
    return file.path;
}

inline bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz
