// Picture files read and decoded whole: the header is checked before the back end's decoder sees a
// byte, since a decoder allocates what the header asks for before it reads a single pixel.
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/core_parts.h"
#include "platform/core/picture_file.h"

namespace platform::detail {

void WarnPictureOnce(const std::string& name, const char* why) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> warned;
    std::lock_guard<std::mutex> lock(mutex);
    if (!warned.emplace(name, why).second) return;
    std::fprintf(stderr, "pelmark: picture %s: %s; it is drawn as nothing\n", name.c_str(), why);
}

std::optional<PictureHeader> ReadHeaderOfFile(const std::string& path, long long* fileBytes) {
    unsigned char head[kPictureHeaderBytes];
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    *fileBytes = static_cast<long long>(in.tellg());
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return ReadPictureHeader(head, static_cast<std::size_t>(in.gcount()));
}

raster::Picture DecodePictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const long long fileBytes = static_cast<long long>(in.tellg());
    in.seekg(0);
    // The header is checked on the very bytes decoded (the rest of the file is read after them):
    // the file may have changed since it was opened to learn its size.
    std::vector<unsigned char> bytes(kPictureHeaderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    const std::optional<PictureHeader> header = ReadPictureHeader(bytes.data(), got);
    if (!header) {
        WarnPictureOnce(path, "not a PNG or BMP picture");
        return {};
    }
    if (const char* why = PictureRefusal(*header, fileBytes)) {
        WarnPictureOnce(path, why);
        return {};
    }
    bytes.resize(got);
    if (fileBytes > static_cast<long long>(got)) {
        bytes.resize(static_cast<std::size_t>(fileBytes));
        in.read(reinterpret_cast<char*>(bytes.data() + got), static_cast<std::streamsize>(fileBytes) - got);
        bytes.resize(got + static_cast<std::size_t>(in.gcount()));
    }
    raster::Picture picture = DecodePictureBytes(bytes.data(), bytes.size(), header->format);
    // A decoder that made up a size of its own is not trusted with its pixels either.
    if (picture.Width() != header->width || picture.Height() != header->height) picture = raster::Picture();
    if (picture.Width() == 0) WarnPictureOnce(path, "damaged");
    return picture;
}

}  // namespace platform::detail
