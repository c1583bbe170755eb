#pragma once
// Room in memory for what is decoded from the game's files. A picture of 4096 x 4096 pixels is
// 64 MiB and a sound of 15 minutes 165 MiB; each file is checked alone (picture_header.h, pcm.h),
// but a data folder of such files, every one of them valid, would decode to gigabytes. So decoded
// pictures and decoded sounds each have a budget, taken from before a file is decoded (its header
// gives the size) and given back when the last holder lets it go. A file that does not fit is
// treated as one that cannot be read, and the first such file is named on stderr.
//
// The game's own data decodes to 16 MiB of pictures and 49 MiB of sounds; 512 MiB each leaves room
// for every picture swapped for one with four times the pixels a side, or for three tracks of 15
// minutes, while a machine that runs the game is never asked for more than about a gigabyte.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform::detail {

inline constexpr std::size_t kPictureBudgetBytes = std::size_t{512} << 20;
inline constexpr std::size_t kSoundBudgetBytes = std::size_t{512} << 20;

class DecodeBudget;

// Bytes taken from a budget, given back when the share goes.
class BudgetShare {
  public:
    BudgetShare() = default;
    BudgetShare(BudgetShare&& other) noexcept;
    BudgetShare& operator=(BudgetShare&& other) noexcept;
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;
    ~BudgetShare();

    std::size_t Bytes() const { return bytes_; }
    // Gives back what is held beyond `bytes` (a sound decoded shorter than its share).
    void ShrinkTo(std::size_t bytes);

  private:
    friend class DecodeBudget;
    BudgetShare(DecodeBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    void GiveBack();

    DecodeBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
};

class DecodeBudget {
  public:
    // `kind` names what is decoded ("picture", "sound") and `fate` what becomes of a file that does
    // not fit ("it is drawn as nothing"), for the word on stderr.
    DecodeBudget(const char* kind, const char* fate, std::size_t limit);

    // `bytes` for the file at `path`; nothing when they do not fit, which the first time is said
    // on stderr with the file's name. Any thread.
    std::optional<BudgetShare> Take(const std::string& path, std::size_t bytes);
    // As Take, without a word when they do not fit (a file read ahead, whose load will say it).
    std::optional<BudgetShare> TakeQuietly(std::size_t bytes);
    // Whatever is left, up to `bytes` (a sound whose length only its decoding tells).
    BudgetShare TakeUpTo(std::size_t bytes);
    // Says, the first time, that the file at `path` did not fit (found out while decoding it).
    void TellFull(const std::string& path);

    std::size_t Used() const;
    std::size_t Limit() const { return limit_; }

  private:
    friend class BudgetShare;
    void Return(std::size_t bytes);

    const char* kind_;
    const char* fate_;
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::size_t used_ = 0;
    bool told_ = false;
};

// `data`, holding `share` until its last holder lets it go.
template <class T>
std::shared_ptr<T> HoldingShare(std::shared_ptr<T> data, BudgetShare share) {
    struct Held {
        std::shared_ptr<T> data;
        BudgetShare share;
    };
    auto held = std::make_shared<Held>(Held{std::move(data), std::move(share)});
    T* raw = held->data.get();
    return std::shared_ptr<T>(std::move(held), raw);
}

// The budgets of the game's decoded pictures and decoded sounds.
DecodeBudget& PictureBudget();
DecodeBudget& SoundBudget();

}  // namespace platform::detail
