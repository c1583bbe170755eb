#include "platform/core/picture_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/lru_cache.h"
#include "platform/core/picture_header.h"
#include "platform/jobs/background_jobs.h"
#include "platform/sdl/surface_picture.h"

namespace platform::detail {
namespace {

// Every picture the game ships, decoded, is about 16 MiB; the budget leaves room for other data.
constexpr std::size_t kKeptBytes = 32u << 20;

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
            std::move(what), static_cast<long long>(width) * height);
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

// A picture that is not decoded (its header asks for too much): a handle that draws nothing.
class RefusedFile final : public PictureFile {
  public:
    const raster::Picture* Get() override { return nullptr; }
};

// One warning per file and reason, however often the game loads it.
void WarnOnce(const std::string& name, const char* why) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> warned;
    std::lock_guard<std::mutex> lock(mutex);
    if (!warned.emplace(name, why).second) return;
    std::fprintf(stderr, "pelmark: picture %s: %s; it is drawn as nothing\n", name.c_str(), why);
}

// The header of the picture file at path and the file's length; nothing when it cannot be read.
std::optional<PictureHeader> ReadHeaderOfFile(const std::string& path, long long* fileBytes) {
    unsigned char head[kPictureHeaderBytes];
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    *fileBytes = static_cast<long long>(in.tellg());
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return ReadPictureHeader(head, static_cast<std::size_t>(in.gcount()));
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

// SDL shares one SDL_PixelFormat per packed format among all surfaces, made by whichever thread
// first needs it (indexed formats are made per surface). A decoder makes its surface in the format
// of the file (RGB24, ABGR8888, RGB565, ...) and the conversion to ARGB8888 follows. Every packed
// format is made here, on the game thread, before the first background decode, and kept: otherwise
// a decode could make one on its worker, and the game thread would read a format whose writes it
// never synchronised with (SDL's own lock guards only the list).
void HoldPackedFormats() {
    static const bool held = [] {
        static const Uint32 kPacked[] = {
            SDL_PIXELFORMAT_RGB332,   SDL_PIXELFORMAT_XRGB4444,   SDL_PIXELFORMAT_XBGR4444,
            SDL_PIXELFORMAT_XRGB1555, SDL_PIXELFORMAT_XBGR1555,   SDL_PIXELFORMAT_ARGB4444,
            SDL_PIXELFORMAT_RGBA4444, SDL_PIXELFORMAT_ABGR4444,   SDL_PIXELFORMAT_BGRA4444,
            SDL_PIXELFORMAT_ARGB1555, SDL_PIXELFORMAT_RGBA5551,   SDL_PIXELFORMAT_ABGR1555,
            SDL_PIXELFORMAT_BGRA5551, SDL_PIXELFORMAT_RGB565,     SDL_PIXELFORMAT_BGR565,
            SDL_PIXELFORMAT_RGB24,    SDL_PIXELFORMAT_BGR24,      SDL_PIXELFORMAT_XRGB8888,
            SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_XBGR8888,   SDL_PIXELFORMAT_BGRX8888,
            SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888,   SDL_PIXELFORMAT_ABGR8888,
            SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_ARGB2101010};
        for (const Uint32 format : kPacked) SDL_AllocFormat(format);
        return true;
    }();
    (void)held;
}

std::shared_ptr<PictureFile> OpenPng(const std::string& path, int width, int height) {
    HoldPackedFormats();
    auto file = std::make_shared<PendingFile>(path, width, height);
    RunInBackground(file->Job());
    return file;
}

// Decodes an open stream positioned at a picture file's start; name names the file in warnings.
raster::Picture DecodePicture(SDL_RWops* file, const std::string& name) {
    if (file == nullptr) return {};
    // The header is checked on the very bytes decoded: the file may have changed since it was opened.
    unsigned char head[kPictureHeaderBytes];
    const std::size_t got = SDL_RWread(file, head, 1, sizeof head);
    const std::optional<PictureHeader> header = ReadPictureHeader(head, got);
    if (!header) {
        WarnOnce(name, "not a PNG or BMP picture");
        return {};
    }
    if (const char* why = PictureRefusal(*header, SDL_RWsize(file))) {
        WarnOnce(name, why);
        return {};
    }
    if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0) return {};
    SDL_Surface* loaded = IMG_LoadTyped_RW(file, 0, header->format == PictureFormat::kPng ? "PNG" : "BMP");
    raster::Picture picture;
    // A decoder that made up a size of its own is not trusted with its pixels either.
    if (loaded != nullptr && loaded->w == header->width && loaded->h == header->height) {
        picture = PictureFromSurface(loaded);
    }
    if (loaded != nullptr) SDL_FreeSurface(loaded);
    if (picture.Width() == 0) WarnOnce(name, "damaged");
    return picture;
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
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) return {};
    raster::Picture picture = DecodePicture(file, path);
    SDL_RWclose(file);
    return picture;
}

std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path) {
    Store& store = TheStore();
    if (std::shared_ptr<PictureFile> kept = store.Find(path)) return kept;
    std::shared_ptr<PictureFile> file;
    long long fileBytes = 0;
    const std::optional<PictureHeader> header = ReadHeaderOfFile(path, &fileBytes);
    if (!header) {
        WarnOnce(path, "not a PNG or BMP picture");
        return nullptr;
    }
    if (const char* why = PictureRefusal(*header, fileBytes)) {
        WarnOnce(path, why);
        file = std::make_shared<RefusedFile>();
    } else if (header->format == PictureFormat::kPng) {
        file = OpenPng(path, static_cast<int>(header->width), static_cast<int>(header->height));
    } else {
        raster::Picture picture = DecodePictureFile(path);
        if (picture.Width() == 0) return nullptr;
        file = std::make_shared<DecodedFile>(std::move(picture));
    }
    store.Keep(path, file);
    return file;
}

void PrefetchPictures() {
    Store& store = TheStore();
    std::size_t planned = store.kept.Bytes();
    for (const std::string& name : DataFilesIn("pic", ".png")) {
        const std::string path = ResolveDataPath(name.c_str());
        if (path.empty() || store.kept.Contains(path)) continue;
        long long fileBytes = 0;
        const std::optional<PictureHeader> header = ReadHeaderOfFile(path, &fileBytes);
        // A refused picture is left for its load to warn about.
        if (!header || header->format != PictureFormat::kPng || PictureRefusal(*header, fileBytes)) continue;
        const std::size_t bytes = static_cast<std::size_t>(header->width * header->height) * 4;
        if (planned + bytes > kKeptBytes) continue;
        planned += bytes;
        store.Keep(path, OpenPng(path, static_cast<int>(header->width), static_cast<int>(header->height)));
    }
}

void ForgetPictures() {
    Store& store = TheStore();
    store.kept.Clear();
}

}  // namespace platform::detail
