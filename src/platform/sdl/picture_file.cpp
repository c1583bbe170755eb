#include "platform/picture_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/internal.h"
#include "platform/jobs/background_jobs.h"
#include "platform/lru_cache.h"
#include "platform/sdl/surface_picture.h"

namespace platform::detail {
namespace {

// Every picture the game ships, decoded, is about 16 MiB; the budget leaves room for other data.
constexpr std::size_t kKeptBytes = 32u << 20;
// A header asking for more than this is not decoded ahead (it is still decoded when loaded).
constexpr long long kLargestAhead = 4096LL * 4096LL;

class DecodedFile final : public PictureFile {
  public:
    explicit DecodedFile(raster::Picture picture) : picture_(std::move(picture)) {
        width_ = picture_.Width();
        height_ = picture_.Height();
    }
    const raster::Picture* Get() override { return &picture_; }

  private:
    raster::Picture picture_;
};

class PendingFile final : public PictureFile {
  public:
    PendingFile(std::string path, int width, int height) : decoding_(std::make_shared<Decoding>()) {
        width_ = width;
        height_ = height;
        // The job holds what it fills in, so a file dropped before its turn costs nothing.
        std::shared_ptr<Decoding> decoding = decoding_;
        std::string what = "decoding " + path;
        job_ = std::make_shared<BackgroundJob>(
            [decoding, path = std::move(path), width, height] {
                decoding->picture = DecodePictureFile(path);
                // A file whose pixels disagree with its header is as unreadable as a broken one.
                decoding->ok = decoding->picture.Width() == width && decoding->picture.Height() == height;
                if (!decoding->ok) decoding->picture = raster::Picture();
            },
            std::move(what));
    }

    const std::shared_ptr<BackgroundJob>& Job() const { return job_; }
    const raster::Picture* Get() override {
        job_->Finish();
        return decoding_->ok ? &decoding_->picture : nullptr;
    }

  private:
    struct Decoding {
        raster::Picture picture;
        bool ok = false;
    };
    std::shared_ptr<Decoding> decoding_;
    std::shared_ptr<BackgroundJob> job_;
};

// The width and height in a PNG header, or false when the file does not start like a PNG.
bool ReadPngSize(const std::string& path, int* width, int* height) {
    unsigned char head[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    const auto be32 = [](const unsigned char* p) {
        return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
               (static_cast<unsigned long>(p[2]) << 8) | p[3];
    };
    const unsigned long w = be32(head + 16), h = be32(head + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Kept pictures. Over budget, the least recently opened pictures nobody holds go first.
struct Store {
    LruCache<std::string, std::shared_ptr<PictureFile>> kept;

    std::shared_ptr<PictureFile> Find(const std::string& path) {
        std::shared_ptr<PictureFile>* file = kept.Find(path);
        return file ? *file : nullptr;
    }

    void Keep(const std::string& path, std::shared_ptr<PictureFile> file) {
        const std::size_t size = static_cast<std::size_t>(file->Width()) * file->Height() * 4;
        kept.Insert(path, std::move(file), size);
        kept.Evict([this] { return kept.Bytes() > kKeptBytes; },
                   [](const std::shared_ptr<PictureFile>& held) { return held.use_count() == 1; });
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

std::shared_ptr<PictureFile> OpenPng(const std::string& path, int width, int height) {
    auto file = std::make_shared<PendingFile>(path, width, height);
    RunInBackground(file->Job());
    return file;
}

}  // namespace

raster::Picture PictureFromSurface(SDL_Surface* surface) {
    if (surface == nullptr) return {};
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<const Uint8*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
    raster::Picture picture(argb->w, argb->h, std::move(pixels));
    if (argb != surface) SDL_FreeSurface(argb);
    return picture;
}

raster::Picture DecodePictureFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    raster::Picture picture = PictureFromSurface(loaded);
    if (loaded != nullptr) SDL_FreeSurface(loaded);
    return picture;
}

std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path) {
    Store& store = TheStore();
    if (std::shared_ptr<PictureFile> kept = store.Find(path)) return kept;
    std::shared_ptr<PictureFile> file;
    int width = 0, height = 0;
    if (ReadPngSize(path, &width, &height)) {
        file = OpenPng(path, width, height);
    } else {
        raster::Picture picture = DecodePictureFile(path);
        if (picture.Width() == 0) return nullptr;
        file = std::make_shared<DecodedFile>(std::move(picture));
    }
    store.Keep(path, file);
    return file;
}

void PrefetchPictures() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const std::string& dir : DataDirectories()) {
        std::error_code error;
        const fs::path folder = fs::path(dir.empty() ? "." : dir) / "pic";
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    Store& store = TheStore();
    std::size_t planned = store.kept.Bytes();
    for (const std::string& name : names) {
        const std::string path = ResolveDataPath(("pic/" + name).c_str());
        int width = 0, height = 0;
        if (path.empty() || store.kept.Contains(path) || !ReadPngSize(path, &width, &height)) continue;
        const long long area = static_cast<long long>(width) * height;
        if (area > kLargestAhead || planned + static_cast<std::size_t>(area) * 4 > kKeptBytes) continue;
        planned += static_cast<std::size_t>(area) * 4;
        store.Keep(path, OpenPng(path, width, height));
    }
}

void ForgetPictures() {
    Store& store = TheStore();
    store.kept.Clear();
}

}  // namespace platform::detail
