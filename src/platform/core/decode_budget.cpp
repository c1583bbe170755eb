/*
 * Counts the bytes that decoded files hold against a fixed limit. Taking room yields a move-only
 * BudgetShare, whose destructor hands the bytes back through Return, so a budget must outlive its
 * shares. The count and the told-once flag change only under the budget's mutex; a share has no
 * lock of its own.
 */
#include "platform/core/decode_budget.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::detail {

// The source is left empty, so its destructor does not return the same bytes again.
BudgetShare::BudgetShare(BudgetShare&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

BudgetShare& BudgetShare::operator=(BudgetShare&& other) noexcept {
    // Without this test a self-move would give back bytes still in use.
    if (this != &other) {
        GiveBack();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

BudgetShare::~BudgetShare() {
    GiveBack();
}

void BudgetShare::ShrinkTo(std::size_t bytes) {
    // A share never grows here; a larger size leaves it as it is.
    if (budget_ == nullptr || bytes >= bytes_) return;
    budget_->Return(bytes_ - bytes);
    bytes_ = bytes;
}

void BudgetShare::GiveBack() {
    if (budget_ != nullptr) budget_->Return(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

DecodeBudget::DecodeBudget(const char* kind, const char* fate, std::size_t limit)
    : kind_(kind), fate_(fate), limit_(limit) {}

std::optional<BudgetShare> DecodeBudget::TakeQuietly(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // used_ never exceeds limit_, so the subtraction cannot wrap, as used_ + bytes could. With 500
    // of 512 MiB used, 20 MiB is refused because 12 are left.
    if (bytes > limit_ - used_) return std::nullopt;
    used_ += bytes;
    return BudgetShare(this, bytes);
}

std::optional<BudgetShare> DecodeBudget::Take(const std::string& path, std::size_t bytes) {
    std::optional<BudgetShare> share = TakeQuietly(bytes);
    // TakeQuietly has released the mutex by now; TellFull locks it again, and it is not recursive.
    if (!share) TellFull(path);
    return share;
}

void DecodeBudget::TellFull(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (told_) return;
    told_ = true;
    std::fprintf(stderr,
                 "pelmark: %s %s: the %zu MiB for decoded %ss are used up; %s, as is any other %s that "
                 "does not fit from now on\n",
                 kind_, path.c_str(), limit_ >> 20, kind_, fate_, kind_);
}

BudgetShare DecodeBudget::TakeUpTo(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // When nothing is left this is a share of 0 bytes, not a failure.
    bytes = std::min(bytes, limit_ - used_);
    used_ += bytes;
    return BudgetShare(this, bytes);
}

std::size_t DecodeBudget::Used() const {
    std::lock_guard lock(mutex_);
    return used_;
}

void DecodeBudget::Return(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    used_ -= std::min(bytes, used_);
}

// Never destroyed: the stores of kept pictures, themselves static, give their shares back at exit.
DecodeBudget& PictureBudget() {
    static auto* budget = new DecodeBudget("picture", "it is drawn as nothing", kPictureBudgetBytes);
    return *budget;
}

DecodeBudget& SoundBudget() {
    static auto* budget = new DecodeBudget("sound", "it is not played", kSoundBudgetBytes);
    return *budget;
}

}  // namespace platform::detail
