// The decoded pictures kept between loads, within a budget, and the PNG files read ahead.
#include <cstddef>
#include <utility>

#include "platform/core/core_parts.h"
#include "platform/core/decode_budget.h"
#include "platform/core/lru_cache.h"
#include "platform/core/picture_file.h"
#include "platform/jobs/background_jobs.h"

namespace platform::detail {
namespace {

// Every picture the game ships, decoded, is about 16 MiB; the budget leaves room for other data.
constexpr std::size_t kKeptBytes = 32u << 20;

std::size_t DecodedBytes(long long width, long long height) {
    return static_cast<std::size_t>(width * height) * 4;
}

class DecodedFile final : public PictureFile {
  public:
    DecodedFile(raster::Picture picture, BudgetShare share)
        : picture_(std::move(picture)), share_(std::move(share)) {
        width_ = picture_.Width();
        height_ = picture_.Height();
    }
    const raster::Picture* Get() override { return &picture_; }

  private:
    raster::Picture picture_;
    BudgetShare share_;
};

class PendingFile final : public PictureFile {
  public:
    PendingFile(std::string path, int width, int height, BudgetShare share)
        : decoding_(std::make_shared<Decoding>()) {
        width_ = width;
        height_ = height;
        decoding_->share = std::move(share);
        // The job only looks at what it fills in: a file dropped before its turn costs nothing, and
        // its share of the budget is back at once.
        std::weak_ptr<Decoding> filled = decoding_;
        std::string what = "decoding " + path;
        job_ = std::make_shared<BackgroundJob>(
            [filled, path = std::move(path), width, height] {
                const std::shared_ptr<Decoding> decoding = filled.lock();
                if (!decoding) return;
                decoding->picture = DecodePictureFile(path);
                // A file whose pixels disagree with its header is as unreadable as a broken one.
                decoding->ok = decoding->picture.Width() == width && decoding->picture.Height() == height;
                if (!decoding->ok) {
                    decoding->picture = raster::Picture();
                    decoding->share = BudgetShare();  // no pixels held: the room goes back
                }
            },
            std::move(what), static_cast<long long>(width) * height);
    }

    const std::shared_ptr<BackgroundJob>& Job() const { return job_; }
    const raster::Picture* Get() override {
        job_->Finish();
        return decoding_->ok ? &decoding_->picture : nullptr;
    }

  private:
    // The share goes with the pixels, held by the file.
    struct Decoding {
        raster::Picture picture;
        bool ok = false;
        BudgetShare share;
    };
    std::shared_ptr<Decoding> decoding_;
    std::shared_ptr<BackgroundJob> job_;
};

// A picture of only what the rules read, or one whose pixels do not fit in the budget (drawn as a
// damaged one is): the size its header gives, and no pixels to draw.
class SizeOnlyFile final : public PictureFile {
  public:
    SizeOnlyFile(int width, int height) {
        width_ = width;
        height_ = height;
    }
    const raster::Picture* Get() override { return nullptr; }
};

// A picture that is not decoded (its header asks for too much): a handle that draws nothing.
class RefusedFile final : public PictureFile {
  public:
    const raster::Picture* Get() override { return nullptr; }
};

// Kept pictures. Over budget, the least recently opened pictures nobody holds go first.
struct Store {
    LruCache<std::string, std::shared_ptr<PictureFile>> kept;

    std::shared_ptr<PictureFile> Find(const std::string& path) {
        std::shared_ptr<PictureFile>* file = kept.Find(path);
        return file ? *file : nullptr;
    }

    // Room in the budget for a picture of `bytes`, made where it takes letting kept pictures nobody
    // holds go; nothing when even that is not enough (said once, naming `path`).
    std::optional<BudgetShare> Room(const std::string& path, std::size_t bytes) {
        DecodeBudget& budget = PictureBudget();
        kept.Evict([&] { return budget.Used() + bytes > budget.Limit(); },
                   [](const std::shared_ptr<PictureFile>& held) { return held.use_count() == 1; });
        return budget.Take(path, bytes);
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

std::shared_ptr<PictureFile> OpenPng(const std::string& path, int width, int height, BudgetShare share) {
    ReadyPictureDecodingOnThreads();
    auto file = std::make_shared<PendingFile>(path, width, height, std::move(share));
    RunInBackground(file->Job());
    return file;
}

}  // namespace

std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path) {
    Store& store = TheStore();
    if (std::shared_ptr<PictureFile> kept = store.Find(path)) return kept;
    std::shared_ptr<PictureFile> file;
    long long fileBytes = 0;
    const std::optional<PictureHeader> header = ReadHeaderOfFile(path, &fileBytes);
    if (!header) {
        WarnPictureOnce(path, "not a PNG or BMP picture");
        return nullptr;
    }
    if (const char* why = PictureRefusal(*header, fileBytes)) {
        WarnPictureOnce(path, why);
        file = std::make_shared<RefusedFile>();
    } else if (header->format == PictureFormat::kPng && RulesOnly()) {
        file =
            std::make_shared<SizeOnlyFile>(static_cast<int>(header->width), static_cast<int>(header->height));
    } else if (std::optional<BudgetShare> share =
                   store.Room(path, DecodedBytes(header->width, header->height));
               !share) {
        // As a damaged file, and not kept: once pictures are let go of, a later load may find room.
        if (header->format != PictureFormat::kPng) return nullptr;
        return std::make_shared<SizeOnlyFile>(static_cast<int>(header->width),
                                              static_cast<int>(header->height));
    } else if (header->format == PictureFormat::kPng) {
        file = OpenPng(path, static_cast<int>(header->width), static_cast<int>(header->height),
                       std::move(*share));
    } else {
        raster::Picture picture = DecodePictureFile(path);
        if (picture.Width() == 0) return nullptr;
        file = std::make_shared<DecodedFile>(std::move(picture), std::move(*share));
    }
    store.Keep(path, file);
    return file;
}

void ReadPicturesAhead() {
    Store& store = TheStore();
    std::size_t planned = store.kept.Bytes();
    for (const std::string& name : DataFilesIn("pic", ".png")) {
        const std::string path = ResolveDataPath(name.c_str());
        if (path.empty() || store.kept.Contains(path)) continue;
        long long fileBytes = 0;
        const std::optional<PictureHeader> header = ReadHeaderOfFile(path, &fileBytes);
        // A refused picture is left for its load to warn about.
        if (!header || header->format != PictureFormat::kPng || PictureRefusal(*header, fileBytes)) continue;
        const std::size_t bytes = DecodedBytes(header->width, header->height);
        if (planned + bytes > kKeptBytes) continue;
        std::optional<BudgetShare> share = PictureBudget().TakeQuietly(bytes);
        if (!share) continue;
        planned += bytes;
        store.Keep(path, OpenPng(path, static_cast<int>(header->width), static_cast<int>(header->height),
                                 std::move(*share)));
    }
}

void ForgetPictures() {
    Store& store = TheStore();
    store.kept.Clear();
}

}  // namespace platform::detail
